// The script checker. One pass reads the lines and what each one does
// (its kind, the delimiter in force, its jumps, the variables it names),
// then each check looks at that picture. Line indexes here count from 0;
// findings count lines and columns from 1.
#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "engine/dispatch.h"
#include "io/outcomes.h"
#include "lang/chars.h"
#include "lang/script_file.h"
#include "lang/words.h"
#include "platform/cp437.h"
#include "screen/display.h"
#include "vars/functions.h"
#include "vars/dates.h"
#include "vars/results.h"

namespace check {

namespace {

using screen::kMarkClose;
using screen::kMarkOpen;
constexpr std::size_t kLabelMax = 80;
constexpr std::size_t kNameMax = 32;

enum class Kind { Command, Label, Comment, Display };

// A constant jump of a line: the label it names, where the name stands and
// what it is for (shown when the label is missing).
struct Jump {
  Text label;               // upper-cased unless "ASIS", with its colon
  Text other;               // a second label that does as well ("/GOTO A B"), or empty
  int column;               // of the word that names it
  std::string why;          // e.g. "/CD jumps to :CDERROR when it fails"
  bool on_failure = false;  // taken only when the command fails: a missing label is a warning
};

// A variable a line may store, and how.
enum class StoreKind {
  Touched,    // stored as a number, removed, or maybe stored: anything may be in it after
  Text,       // stored as a text whenever the line runs
  MaybeText,  // stored as a text when the condition of the line holds
};

struct Store {
  std::string key;
  StoreKind kind;
};

struct Line {
  Text text;  // as the interpreter reads it
  Kind kind = Kind::Display;
  char delimiter = lang::kBlank;       // the delimiter in force for it
  Text word;                           // the command word (upper case) of a command line
  bool ends_flow = false;              // the run never goes on to the next line
  bool returns = false;                // a "/RETURN"
  bool calls_sub = false;              // a "/GOSUB", of its own or in an inline condition
  bool enters = false;                 // a "/GOSUB" of a written label of its own: back by a "/RETURN"
  bool computed_jump = false;          // a jump to a label computed at run time: any label
  bool stores_all = false;             // any variable may be stored or removed (a called script)
  std::vector<Jump> jumps;             // its constant jumps
  std::vector<Jump> subroutine_calls;  // its constant "/GOSUB" targets
  std::vector<Store> stores;           // the variables it may store
};

// What the run may have done before each line, as bits of the variables
// the script stores (Flow::index): a path from the start set it; a path
// left something other than a text in it (nothing at all, at the start).
struct Flow {
  std::map<std::string, int> index;
  int words = 0;                                // 64-bit words of one set
  std::vector<bool> reached;                    // by a path from the start or a stop label
  std::vector<std::vector<std::uint64_t>> set;  // at the line's start
  std::vector<std::vector<std::uint64_t>> not_text;
  std::vector<std::vector<int>> next;  // the nodes each node may go to
  std::size_t first_pass_budget = 0;   // node visits left for FirstPassText
  std::vector<bool> first_pass_seen;   // its states seen: node * 2 + holds a text
  std::vector<int> stop_entries;       // the lines the stop labels lead to
};

struct Checker {
  std::vector<Line> lines;
  std::vector<std::pair<Text, int>> labels;             // label text and line, in file order
  std::set<std::string> set_names;                      // variables the script names as a word of a command
  std::set<std::string> prefixes;                       // argument prefixes: the script's own, its subroutines'
  std::map<std::string, int> set_by_set;                // variables "/SET" stores, and where first
  std::map<std::string, std::vector<Text>> set_values;  // the values "/SET" gives them, as written
  std::set<std::string> stored;                         // variables a command may store: its word 2
  std::set<int> top_returns;                            // "/RETURN" lines the run reaches without a "/GOSUB"
  std::map<std::string, int> first_store;               // the first line that names a variable as its word 2
  std::map<std::string, int> gosub_arguments;           // the most arguments a "/GOSUB" passes a subroutine
  bool computed_gosub = false;                          // a "/GOSUB" of a computed label
  std::map<int, int> loop_back;                         // an "/UNTIL" line and the first line of its loop
  int cd_line = -1;                                     // the first line with a "/CD", of its own or inline
  std::string base;                                     // the script's own argument prefix
  Flow flow;
  Outline outline;
  std::vector<Finding> findings;
  const ScriptFinder* exists = nullptr;

  void Report(int line, int column, Severity s, std::string message, std::string_view code) {
    findings.push_back({line + 1, column + 1, s, std::move(message), code});
  }
};

std::string Utf8(std::string_view s) { return platform::Cp437ToUtf8(s); }

bool IsComputed(std::string_view s) { return s.find_first_of("%@~${") != std::string_view::npos; }

std::string NameKey(std::string_view name) {
  Text upper = platform::UpperCase(name.substr(0, std::min(name.size(), kNameMax)));
  return upper.str();
}

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!lang::IsLetterOrDigit(c)) return false;
  return true;
}

// The 0-based column of word n of text: where its characters start.
int WordColumn(std::string_view text, int n, char delimiter) {
  std::size_t from = 0;
  for (int k = 1; k <= n; ++k) {
    Text w = lang::GetWord(text, k, delimiter);
    if (w.empty()) continue;
    std::size_t at = text.find(w.view(), from);
    if (at == std::string_view::npos) return static_cast<int>(from);
    if (k == n) return static_cast<int>(at);
    from = at + w.size();
  }
  return static_cast<int>(std::min(from, text.size()));
}

// The label a jump looks for, formed as "/GOTO" forms it.
Text JumpLabel(std::string_view name, bool upper) {
  Text label(name.substr(0, std::min(name.size(), kLabelMax)));
  if (upper) label = platform::UpperCase(label.view());
  if (label.empty() || label[0] != ':') {
    Text with(":");
    with += label.view();
    label = Text(with.view().substr(0, std::min(with.size(), kLabelMax)));
  }
  return label;
}

// A line as its first character makes it: command, label, comment or display.
Kind KindOf(std::string_view text) {
  if (text.empty()) return Kind::Display;
  switch (text[0]) {
    case '/': return Kind::Command;
    case ':': return Kind::Label;
    case '*': return Kind::Comment;
    default: return Kind::Display;
  }
}

// --- What each line does ---

struct Words {
  std::string_view text;
  char delimiter;
  int count;
  Text Word(int n) const { return lang::GetWord(text, n, delimiter); }
  Text Upper(int n) const { return platform::UpperCase(Word(n).view()); }
  int Column(int n) const { return WordColumn(text, n, delimiter); }
};

void AddJump(Line& line, const Words& w, int n, std::string_view name, bool upper, int column_base,
             std::string why) {
  if (IsComputed(name)) {
    line.computed_jump = true;
    return;
  }
  line.jumps.push_back({JumpLabel(name, upper), Text(), column_base + w.Column(n), std::move(why)});
}

void OutcomeJumps(Line& line, const Words& w, int column_base) {
  for (const io::OutcomeLabels& o : io::kOutcomes) {
    if (o.command != line.word.view()) continue;
    if (o.jump_words > 0 && w.count < o.jump_words) continue;
    if (o.switch_word > 0 && w.count >= o.switch_word) {
      Text sw = w.Upper(o.switch_word);
      if (sw == std::string_view("N") || IsComputed(sw.view())) continue;
    }
    const std::string cmd = Utf8(o.command);
    if (!o.ok.empty())
      AddJump(line, w, 1, o.ok, true, column_base,
              cmd + " jumps to :" + std::string(o.ok) + " when it succeeds");
    const std::size_t before = line.jumps.size();
    if (o.label_word > 0 && w.count >= o.label_word)
      AddJump(line, w, o.label_word, w.Word(o.label_word).view(), true, column_base,
              cmd + " jumps to the label of its word " + std::to_string(o.label_word) + " when it " +
                  std::string(o.failure));
    else
      AddJump(line, w, 1, o.error, true, column_base,
              cmd + " jumps to :" + std::string(o.error) + " when it " + std::string(o.failure));
    if (o.failure == std::string_view("fails"))
      for (std::size_t k = before; k < line.jumps.size(); ++k) line.jumps[k].on_failure = true;
  }
}

// The jumps of a command line whose targets are written in it, read from
// the roles its row gives its words (none for a word without a row). The
// cases a role does not tell are named below.
void CommandJumps(Line& line, const Words& w, const lang::CommandRow* row, int column_base) {
  const std::string_view word = line.word.view();
  if (word == "/GOTO") {
    // "/GOTO" keeps the case of its labels when its word 4 is "ASIS", jumps
    // to its word 3 where word 2 is not found, and jumps on without a label.
    const bool upper = w.Upper(4) != std::string_view("ASIS");
    line.ends_flow = true;
    if (IsComputed(w.Word(2).view()) || (w.count >= 3 && IsComputed(w.Word(3).view()))) {
      line.computed_jump = true;
      return;
    }
    AddJump(line, w, 2, w.Word(2).view(), upper, column_base, "/GOTO jumps to it");
    if (w.count >= 3) line.jumps.back().other = JumpLabel(w.Word(3).view(), upper);
  } else if (row) {
    const std::string note = std::string(word) + " " + std::string(row->facts.jump_note);
    for (int n = 2; n <= static_cast<int>(row->facts.words.size()) + 1; ++n) {
      switch (row->facts.words[n - 2]) {
        case lang::Role::Label:
          // "/INKEY" jumps to its label word even when that word is empty.
          if (w.count >= n && (!w.Word(n).empty() || word == "/INKEY"))
            AddJump(line, w, n, w.Word(n).view(), true, column_base, note);
          // "/IF" without a label jumps to :ENDIF when its condition fails.
          else if (word == "/IF" && w.count >= 2)
            AddJump(line, w, 1, "ENDIF", true, column_base,
                    "/IF without a label jumps to :ENDIF when its condition fails");
          break;
        case lang::Role::Call:
          line.calls_sub = true;
          if (w.count >= n && !IsComputed(w.Word(n).view())) {
            line.subroutine_calls.push_back(
                {JumpLabel(w.Word(n).view(), true), Text(), column_base + w.Column(n), note});
            line.enters = true;
          } else {
            line.computed_jump = true;
          }
          break;
        case lang::Role::Keys: {
          Text keys = w.Word(n);
          if (IsComputed(keys.view())) line.computed_jump = true;
          if (keys.empty() || IsComputed(keys.view())) break;
          for (char key : keys.view()) {
            if (key == ' ') continue;
            AddJump(line, w, n, std::string_view(&key, 1), true, column_base,
                    note + " " + Utf8(std::string_view(&key, 1)));
          }
          break;
        }
        default: break;
      }
    }
  }
  // "/ASK" jumps to the label its answer names.
  if (word == "/ASK") line.computed_jump = true;
  if (word == "/HALT") {
    line.ends_flow = true;
  } else if (word == "/RETURN") {
    line.ends_flow = true;
    line.returns = true;
  }
  OutcomeJumps(line, w, column_base);
}

// What a command line stores and clears, for the variable checks. Any
// word of a name may be a variable the line stores; a word that is a
// variable's value may name any. top is false for the rest of an inline
// condition, which runs only when the condition holds.
void NoteVariables(Checker& c, int index, const Words& w, std::string_view word, const lang::CommandRow* row,
                   bool top) {
  Line& line = c.lines[index];
  const lang::Role role = row ? row->facts.words[0] : lang::Role::None;
  for (int k = 2; k <= w.count; ++k) {
    Text v = w.Word(k);
    if (v.size() > 1 && v[0] == '%' && IsName(v.view().substr(1))) line.stores_all = true;
    if (!IsName(v.view())) continue;
    const std::string key = NameKey(v.view());
    c.set_names.insert(key);
    if (k == 2) c.first_store.emplace(key, index);
    StoreKind kind = StoreKind::Touched;
    if (k == 2 && role == lang::Role::TextVar && w.count >= 3)
      kind = top ? StoreKind::Text : StoreKind::MaybeText;
    line.stores.push_back({key, kind});
  }
  if (role == lang::Role::Call && w.count >= 2) {
    if (IsComputed(w.Word(2).view())) {
      c.computed_gosub = true;
    } else {
      int& most =
          c.gosub_arguments[NameKey(w.Word(2).view().substr(0, std::min<std::size_t>(w.Word(2).size(), 40)))];
      most = std::max(most, w.count - 2);
    }
  }
  Text name = w.Word(2);
  if (!IsName(name.view())) {
    if (word == "/CLEAR") line.stores_all = true;
    return;
  }
  const std::string key = NameKey(name.view());
  if (role == lang::Role::TextVar) {
    c.set_by_set.emplace(key, index);
    c.set_values[key].push_back(w.Word(3));
  }
  if (word != "/CLEAR") c.stored.insert(key);
  // A subroutine's label is the prefix of its argument variables.
  if (role == lang::Role::Call)
    c.prefixes.insert(NameKey(name.view().substr(0, std::min<std::size_t>(name.size(), 40))));
  if (word == "/CLEAR" && (key == "ALL" || key == "CURRENT")) line.stores_all = true;
}

// A command line at line index, or (top false) the rest of an inline
// condition at column_base of it: its command word, jumps and variables.
// The rest runs only when the condition holds, so the line itself still
// goes on to the next one.
void ReadCommand(Checker& c, int index, std::string_view text, int column_base, bool top) {
  Line& line = c.lines[index];
  Words w{text, line.delimiter, lang::WordCount(text, line.delimiter)};
  Text word1 = w.Word(1);
  Text upper = platform::UpperCase(word1.view());
  if (upper.size() >= 2 && upper[1] == '(' && !engine::LookupCommand(upper.view())) {
    std::size_t skip = std::min(text.size(), word1.size() + 1);
    std::string_view rest = lang::TrimBlanksAndControls(text.substr(skip));
    if (!rest.empty() && rest[0] == '/')
      ReadCommand(c, index, rest, column_base + static_cast<int>(rest.data() - text.data()), false);
    return;
  }
  const engine::CommandEntry* entry = engine::LookupCommand(upper.view());
  if (upper == std::string_view("/CD") && c.cd_line < 0) c.cd_line = index;
  if (entry && entry->extension && (*c.exists)(upper.view().substr(1))) {
    // A script of an extension's name is called in its place, as it was
    // before the extension existed.
    c.Report(index, column_base, Severity::Warning,
             Utf8(upper.view()) + " calls the script " + Utf8(engine::ShadowingScript(*entry).view()) +
                 ", which the search for called scripts finds, not the extension command " + Utf8(upper.view()),
             "extension-shadowed");
    if (top) line.word = upper;
    line.stores_all = true;
    c.outline.calls.push_back({index + 1, column_base + 1, Text(upper.view().substr(1)), w.count - 1});
    NoteVariables(c, index, w, upper.view(), entry, top);
    return;
  }
  if (entry && w.count < entry->min_words)
    c.Report(index, column_base, Severity::Error,
             Utf8(upper.view()) + " needs at least " + std::to_string(entry->min_words) +
                 " words, the command word included; this line has " + std::to_string(w.count) +
                 (entry->handler_checks ? "" : " (abort 13)"),
             "too-few-words");
  Line probe;
  probe.word = upper;
  CommandJumps(probe, w, entry, column_base);
  line.jumps.insert(line.jumps.end(), probe.jumps.begin(), probe.jumps.end());
  line.subroutine_calls.insert(line.subroutine_calls.end(), probe.subroutine_calls.begin(),
                               probe.subroutine_calls.end());
  line.computed_jump |= probe.computed_jump;
  line.calls_sub |= probe.calls_sub;
  if (top) {
    line.word = upper;
    line.ends_flow = probe.ends_flow;
    line.returns = probe.returns;
    line.enters = probe.enters;
  }
  if (!entry) {
    // A call of another script, which may store any variable.
    line.stores_all = true;
    std::string_view name = upper.view().substr(std::min<std::size_t>(1, upper.size()));
    if (IsComputed(name))
      c.outline.computed_calls = true;
    else if (!name.empty() && name.find('/') == std::string_view::npos)
      c.outline.calls.push_back({index + 1, column_base + 1, Text(name), w.count - 1});
  }
  NoteVariables(c, index, w, upper.view(), entry, top);
}

void ReadLines(Checker& c, const std::vector<Text>& texts) {
  char delimiter = lang::kBlank;
  c.lines.resize(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Line& line = c.lines[i];
    line.text = texts[i].empty() ? Text(" ") : texts[i];
    line.kind = KindOf(line.text.view());
    line.delimiter = delimiter;
    if (line.kind == Kind::Label)
      c.labels.push_back(
          {platform::UpperCase(lang::TrimBlanksAndControls(line.text.view())), static_cast<int>(i)});
    if (line.kind != Kind::Command) continue;
    ReadCommand(c, static_cast<int>(i), line.text.view(), 0, true);
    // "/PARSE" sets the delimiter of the lines after it, in file order.
    if (line.word == std::string_view("/PARSE")) {
      Text arg = lang::GetWord(line.text.view(), 2, delimiter);
      delimiter = arg.empty() ? lang::kBlank : arg[0];
    }
  }
}

// The line of the label a jump from line index reaches: the nearest one
// below, else the first one; none when the script has no such label.
std::optional<int> Resolve(const Checker& c, const Jump& jump, int index) {
  std::optional<int> first;
  for (const auto& [text, at] : c.labels) {
    if (text != jump.label.view() && (jump.other.empty() || text != jump.other.view())) continue;
    if (!first) first = at;
    if (at > index) return at;
  }
  return first;
}

// --- The checks ---

void CheckLabels(Checker& c) {
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const Line& line = c.lines[i];
    for (const std::vector<Jump>* list : {&line.jumps, &line.subroutine_calls})
      for (const Jump& j : *list)
        if (!Resolve(c, j, static_cast<int>(i))) {
          c.outline.missing.push_back({static_cast<int>(i) + 1, j.column + 1, j.label});
          c.Report(static_cast<int>(i), j.column, j.on_failure ? Severity::Warning : Severity::Error,
                   "no label " + Utf8(j.label.view()) + (j.other.empty() ? "" : " or " + Utf8(j.other.view())) +
                       " in this script: " + j.why + (j.on_failure ? " (abort 5 if it does)" : " (abort 5)"),
                   "unknown-label");
        }
  }
  // A label twice: a jump reaches the nearest one below it, else the first,
  // so the later one is easily missed. The labels the language jumps to by
  // itself (":ENDIF", outcomes) and one-key menu labels repeat on purpose.
  std::map<std::string, int> seen;
  for (const auto& [text, at] : c.labels) {
    std::string_view name = text.view().substr(1);
    bool language = name == "ENDIF" || name.size() <= 1;
    for (const io::OutcomeLabels& o : io::kOutcomes) language |= name == o.ok || name == o.error;
    if (language) continue;
    auto [it, fresh] = seen.emplace(text.str(), at);
    if (!fresh)
      c.Report(at, 0, Severity::Warning,
               "label " + Utf8(text.view()) + " is defined on line " + std::to_string(it->second + 1) +
                   " too; a jump goes to the nearest one below it, else to the first",
               "duplicate-label");
  }
}

void CheckCommandWords(Checker& c) {
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const Line& line = c.lines[i];
    if (line.kind != Kind::Command || line.word.empty()) continue;
    std::string_view word = line.word.view();
    if (engine::LookupCommand(word) || IsComputed(word)) continue;
    std::string_view name = word.substr(1);
    if (name.empty()) {
      c.Report(static_cast<int>(i), 0, Severity::Error,
               "a lone / calls a script with an empty name, which is never found (abort 31)",
               "unknown-command");
      continue;
    }
    if (name.find('/') != std::string_view::npos) {
      c.Report(static_cast<int>(i), 0, Severity::Error,
               Utf8(word) +
                   " is no command and no script name (a name holds no /): the line calls a script "
                   "that is never found (abort 31); a display line cannot begin with /",
               "unknown-command");
      continue;
    }
    if ((*c.exists)(name)) continue;
    // The current directory the run searches first may be another one
    // once a "/CD" has run.
    const bool after_cd = c.cd_line >= 0;
    c.Report(
        static_cast<int>(i), 0, after_cd ? Severity::Warning : Severity::Error,
        Utf8(word) + " is no command: it calls the script " + Utf8(name) +
            (name.find('.') == std::string_view::npos ? ".SCR" : "") +
            ", which is neither in the current directory nor beside the script the run starts nor "
            "along PATH (abort 31" +
            (after_cd ? ", unless the /CD of line " + std::to_string(c.cd_line + 1) + " leads to it)" : ")"),
        "unknown-command");
  }
}

void CheckLoops(Checker& c) {
  std::vector<bool> matched(c.lines.size(), false);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    if (c.lines[i].word != std::string_view("/REPEAT")) continue;
    // The same search as "/REPEAT" makes: word 1 of every line below, a
    // leading "|" dropped, nested loops counted.
    int nest = 0;
    std::optional<std::size_t> until;
    for (std::size_t j = i + 1; j < c.lines.size() && !until; ++j) {
      Text w = platform::UpperCase(lang::GetWord(c.lines[j].text.view(), 1, c.lines[j].delimiter).view());
      std::string_view v = w.view();
      if (!v.empty() && v[0] == '|') v.remove_prefix(1);
      if (v == "/REPEAT")
        ++nest;
      else if (v == "/UNTIL" && nest-- == 0)
        until = j;
    }
    if (until) {
      matched[*until] = true;
      c.loop_back[static_cast<int>(*until)] = static_cast<int>(i + 1);
    } else
      c.Report(static_cast<int>(i), 0, Severity::Warning,
               "/REPEAT without a matching /UNTIL below: its lines run once", "repeat-without-until");
  }
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    if (c.lines[i].word == std::string_view("/UNTIL") && !matched[i])
      c.Report(static_cast<int>(i), 0, Severity::Warning, "/UNTIL without a /REPEAT above: it is ignored",
               "until-without-repeat");
}

// The lines the run reaches without entering a subroutine: from the first
// line and from the stop labels, along the constant jumps. A "/RETURN"
// among them returns from nothing.
void CheckReturns(Checker& c) {
  const int n = static_cast<int>(c.lines.size());
  std::vector<bool> reached(c.lines.size(), false);
  std::vector<int> todo;
  auto reach = [&](int i) {
    if (i >= 0 && i < n && !reached[i]) {
      reached[i] = true;
      todo.push_back(i);
    }
  };
  reach(0);
  for (int i = 0; i < n; ++i)
    if (c.lines[i].word == std::string_view("/STOP"))
      for (const Jump& j : c.lines[i].jumps)
        if (auto at = Resolve(c, j, i)) reach(*at);
  while (!todo.empty()) {
    int i = todo.back();
    todo.pop_back();
    const Line& line = c.lines[i];
    if (line.returns) {
      c.top_returns.insert(i);
      c.Report(i, 0, Severity::Warning,
               "/RETURN is reached without a /GOSUB: it does nothing and the run goes on below",
               "return-without-gosub");
      reach(i + 1);
      continue;
    }
    if (!line.ends_flow) reach(i + 1);
    if (line.word == std::string_view("/STOP")) continue;
    for (const Jump& j : line.jumps)
      if (auto at = Resolve(c, j, i)) reach(*at);
  }
}

// The line a jump from line index reaches: the label it names, else (a
// "/GOTO" with two) the other one.
std::optional<int> Target(const Checker& c, const Jump& jump, int index) {
  if (jump.other.empty()) return Resolve(c, jump, index);
  Jump first{jump.label, Text(), jump.column, ""};
  if (auto at = Resolve(c, first, index)) return at;
  Jump second{jump.other, Text(), jump.column, ""};
  return Resolve(c, second, index);
}

// The lines the run may go to from each line: the next one, its jumps,
// the first line of a loop from its "/UNTIL". Two more nodes follow the
// lines: kAnyLabel, which a computed jump goes to and which goes to every
// label, and kComeBack, which a "/RETURN" goes to and which goes to the
// line after every "/GOSUB".
constexpr int kAnyLabel = 0;  // after the lines: n + kAnyLabel
constexpr int kComeBack = 1;
constexpr std::size_t kFlowWordsMax = std::size_t{1} << 21;

std::vector<std::vector<int>> Successors(const Checker& c) {
  const int n = static_cast<int>(c.lines.size());
  std::vector<std::vector<int>> next(c.lines.size() + 2);
  for (const auto& label : c.labels) next[n + kAnyLabel].push_back(label.second);
  for (int i = 0; i < n; ++i) {
    const Line& line = c.lines[i];
    std::vector<int>& to = next[i];
    if (line.calls_sub && i + 1 < n) next[n + kComeBack].push_back(i + 1);
    for (const std::vector<Jump>* list : {&line.jumps, &line.subroutine_calls})
      for (const Jump& j : *list)
        if (auto at = Target(c, j, i)) to.push_back(*at);
    // A "/GOSUB" of its own comes back to the next line by a "/RETURN";
    // one that finds no label aborts. A "/RETURN" without one goes on.
    const bool through =
        !line.ends_flow && !(line.enters && !line.computed_jump && !line.subroutine_calls.empty());
    if ((through || line.returns) && i + 1 < n) to.push_back(i + 1);
    if (line.returns) to.push_back(n + kComeBack);
    if (line.computed_jump) to.push_back(n + kAnyLabel);
    if (auto back = c.loop_back.find(i); back != c.loop_back.end()) to.push_back(back->second);
  }
  return next;
}

// Follows what the lines store along the paths of the run, in sweeps over
// the lines until nothing changes. The start and the stop labels are where
// a run begins; a stop label may be reached from anywhere, so anything may
// be set there. The lines no path reaches are followed apart, from where
// they begin with anything set; their paths do not mix into the rest.
// A sweep follows the lines in file order, so the sweeps are few.
void BuildFlow(Checker& c) {
  Flow& f = c.flow;
  const int n = static_cast<int>(c.lines.size());
  const int nodes = n + 2;
  // Only the variables a check asks about: those read, and those "/MATH",
  // "/INC" and "/DEC" store into.
  std::set<std::string> asked;
  for (const Line& line : c.lines) {
    std::string_view text = line.text.view();
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
      std::size_t end = at + 1;
      while (end < text.size() && lang::IsLetterOrDigit(text[end])) ++end;
      if (end > at + 1) asked.insert(NameKey(text.substr(at + 1, end - at - 1)));
    }
    if (line.word == std::string_view("/MATH") || line.word == std::string_view("/INC") ||
        line.word == std::string_view("/DEC"))
      asked.insert(NameKey(lang::GetWord(text, 2, line.delimiter).view()));
  }
  for (const Line& line : c.lines)
    for (const Store& s : line.stores)
      if (asked.count(s.key)) f.index.emplace(s.key, static_cast<int>(f.index.size()));
  f.words = static_cast<int>((f.index.size() + 63) / 64);
  f.reached.assign(c.lines.size(), false);
  // A script too large to follow (beyond 16 MiB of sets) is not judged
  // by paths: every variable counts as maybe set, none as surely a text.
  if (static_cast<std::size_t>(nodes) * f.words > kFlowWordsMax) {
    f.index.clear();
    return;
  }
  const std::vector<std::uint64_t> none(f.words, 0), all(f.words, ~std::uint64_t{0});
  f.set.assign(nodes, none);
  f.not_text.assign(nodes, none);
  f.next = Successors(c);
  const std::vector<std::vector<int>>& next = f.next;
  f.first_pass_budget = std::size_t{1} << 24;
  std::vector<bool> seen(nodes, false), dirty(nodes, false);
  bool any_dirty = false;
  auto enter = [&](int i, const std::vector<std::uint64_t>& set, const std::vector<std::uint64_t>& not_text) {
    bool changed = !seen[i];
    for (int k = 0; k < f.words; ++k) {
      changed |= (f.set[i][k] | set[k]) != f.set[i][k] || (f.not_text[i][k] | not_text[k]) != f.not_text[i][k];
      f.set[i][k] |= set[k];
      f.not_text[i][k] |= not_text[k];
    }
    if (changed) seen[i] = dirty[i] = any_dirty = true;
  };
  std::vector<std::uint64_t> set, not_text;
  auto run = [&](const std::vector<bool>* closed) {
    while (any_dirty) {
      any_dirty = false;
      for (int i = 0; i < nodes; ++i) {
        if (!dirty[i]) continue;
        dirty[i] = false;
        set = f.set[i];
        not_text = f.not_text[i];
        const Line* line = i < n ? &c.lines[i] : nullptr;
        if (line && line->stores_all) {
          set = all;
          not_text = all;
        }
        for (int pass = 0; line && pass < 2; ++pass)
          for (const Store& s : line->stores) {
            auto known = f.index.find(s.key);
            if (known == f.index.end() || (s.kind == StoreKind::Touched) != (pass == 0)) continue;
            const int bit = known->second;
            const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
            set[bit / 64] |= mask;
            if (s.kind == StoreKind::Touched) not_text[bit / 64] |= mask;
            if (s.kind == StoreKind::Text) not_text[bit / 64] &= ~mask;
          }
        for (int to : next[i])
          if (!closed || !(*closed)[to]) enter(to, set, not_text);
      }
    }
  };
  enter(0, none, all);
  for (int i = 0; i < n; ++i)
    if (c.lines[i].word == std::string_view("/STOP"))
      for (const Jump& j : c.lines[i].jumps)
        if (auto at = Resolve(c, j, i)) {
          f.stop_entries.push_back(*at);
          enter(*at, all, all);
        }
  run(nullptr);
  f.reached = seen;
  // The parts no path reaches begin where the line above does not go on
  // to them.
  for (int i = 0; i < n; ++i)
    if (!seen[i] && (i == 0 || std::find(next[i - 1].begin(), next[i - 1].end(), i) == next[i - 1].end()))
      enter(i, all, all);
  run(&f.reached);
}

// Whether a path from the start to line index may have set the variable.
bool MaySet(const Checker& c, int index, const std::string& key) {
  auto at = c.flow.index.find(key);
  if (at == c.flow.index.end()) return false;
  return (c.flow.set[index][at->second / 64] >> (at->second % 64)) & 1;
}

// Whether the variable holds a text on every path to line index.
bool HoldsText(const Checker& c, int index, const std::string& key) {
  auto at = c.flow.index.find(key);
  if (at == c.flow.index.end()) return false;
  return !((c.flow.not_text[index][at->second / 64] >> (at->second % 64)) & 1);
}

// Whether the variable holds a text on every path from a start to the
// first time the run reaches line index: the first pass of a loop comes
// with what stands above it, whatever the loop brings back. Followed for
// the one variable, in states of a node and whether it holds a text (seen
// at node * 2 + 1); marked gets the states seen. A script beyond the
// budget of node visits is no longer judged so.
bool SearchFirstPass(Flow& f, const Checker& c, int index, const std::string& key, std::vector<int>& marked) {
  const int n = static_cast<int>(c.lines.size());
  std::vector<bool>& seen = f.first_pass_seen;
  std::vector<std::pair<int, bool>> todo;
  auto visit = [&](int node, bool text) {
    if (!seen[node * 2 + text]) {
      seen[node * 2 + text] = true;
      marked.push_back(node * 2 + text);
      todo.push_back({node, text});
    }
  };
  visit(0, false);
  for (int at : f.stop_entries) visit(at, false);
  while (!todo.empty()) {
    auto [node, text] = todo.back();
    todo.pop_back();
    if (node == index) {
      if (!text) return false;
      continue;  // a later pass
    }
    if (f.first_pass_budget == 0) return false;
    --f.first_pass_budget;
    if (node < n) {
      const Line& line = c.lines[node];
      if (line.stores_all) text = false;
      for (int pass = 0; pass < 2; ++pass)
        for (const Store& s : line.stores) {
          if (s.key != key || (s.kind == StoreKind::Touched) != (pass == 0)) continue;
          if (s.kind == StoreKind::Touched) text = false;
          if (s.kind == StoreKind::Text) text = true;
        }
    }
    for (int to : f.next[node]) visit(to, text);
  }
  return true;
}

bool FirstPassText(Checker& c, int index, const std::string& key) {
  Flow& f = c.flow;
  if (f.next.empty() || !f.reached[index]) return false;
  f.first_pass_seen.resize(f.next.size() * 2);
  std::vector<int> marked;
  const bool text = SearchFirstPass(f, c, index, key, marked);
  for (int at : marked) f.first_pass_seen[at] = false;
  return text;
}

// Whether "/MATH", "/INC" or "/DEC" of the variable at line index aborts
// for the text in it: on every path there, or on its first pass.
bool AbortsForText(Checker& c, int index, const std::string& key) {
  return HoldsText(c, index, key) || FirstPassText(c, index, key);
}

// "/ASK" jumps to the label its answer names, else to the label named by
// the value of its default variable: when "/SET" gives that variable only
// written-out values, each must name a label.
void CheckAskFallbacks(Checker& c) {
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const Line& line = c.lines[i];
    if (line.word != std::string_view("/ASK")) continue;
    Text name = lang::GetWord(line.text.view(), 3, line.delimiter);
    if (!IsName(name.view())) continue;
    auto values = c.set_values.find(NameKey(name.view()));
    if (values == c.set_values.end()) continue;
    bool written_out = true;
    for (const Text& v : values->second) written_out &= !IsComputed(v.view());
    if (!written_out) continue;
    for (const Text& v : values->second) {
      Jump fallback{JumpLabel(v.view(), true), Text(), 0, ""};
      if (!Resolve(c, fallback, static_cast<int>(i)))
        c.Report(static_cast<int>(i), WordColumn(line.text.view(), 3, line.delimiter), Severity::Error,
                 "no label " + Utf8(fallback.label.view()) +
                     " in this script: /ASK falls back to it, the value of " + Utf8(name.view()) + " (abort 5)",
                 "unknown-label");
    }
  }
}

void CheckUnreachable(Checker& c) {
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    // A "/RETURN" without a "/GOSUB" goes on below: reported as such.
    if (!c.lines[i].ends_flow || c.top_returns.count(static_cast<int>(i))) continue;
    for (std::size_t j = i + 1; j < c.lines.size(); ++j) {
      const Line& next = c.lines[j];
      if (next.kind == Kind::Label) break;
      if (next.kind == Kind::Comment || lang::TrimBlanksAndControls(next.text.view()).empty()) continue;
      c.Report(static_cast<int>(j), 0, Severity::Warning,
               "this line is never reached: line " + std::to_string(i + 1) +
                   " goes elsewhere and no label comes between",
               "unreachable");
      break;
    }
  }
}

// Words first..last of a text that must be whole numbers where the run
// reads them: a constant word without a digit is none (abort code).
void CheckNumberWords(Checker& c, int index, std::string_view text, int first, int last, char delimiter,
                      int column_base, std::string_view what, int code) {
  for (int k = first; k <= last && k <= lang::WordCount(text, delimiter); ++k) {
    Text word = lang::GetWord(text, k, delimiter);
    if (word.empty() || IsComputed(word.view()) ||
        word.view().find_first_of("0123456789") != std::string_view::npos)
      continue;
    c.Report(index, column_base + WordColumn(text, k, delimiter), Severity::Error,
             std::string(what) + " takes a whole number here, not " + Utf8(word.view()) + " (abort " +
                 std::to_string(code) + ")",
             "not-a-number");
  }
}

// The code a colour name written out means, or empty.
std::string_view SpelledOutCode(std::string_view word) {
  static constexpr std::pair<std::string_view, std::string_view> kSpelled[] = {
      {"RED", "RE"},   {"GREEN", "GR"}, {"CYAN", "CY"}, {"MAGENTA", "MA"}, {"YELLOW", "YE"},
      {"WHITE", "WH"}, {"BLUE", "BL"},  {"GREY", "GY"}, {"NORMAL", "NO"},  {"CLEAR", "CLR"},
  };
  for (const auto& [spelled, code] : kSpelled)
    if (word == spelled) return code;
  return {};
}

// The display codes of a text from word first on. Code words are never
// substituted, so one written as a variable reference is no code either.
void CheckCodes(Checker& c, int index, std::string_view text, int first, char delimiter, int column_base) {
  const int n = lang::WordCount(text, delimiter);
  for (int k = first; k <= n; ++k) {
    Text word = platform::UpperCase(lang::GetWord(text, k, delimiter).view());
    std::string_view w = word.view();
    if (w.starts_with('+')) w.remove_prefix(1);
    int arguments = 0;
    const std::string_view meant = SpelledOutCode(w);
    std::string spelled(w);
    std::transform(spelled.begin(), spelled.end(), spelled.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    const std::string meant_as = meant.empty() ? "" : "the code for " + spelled + " is " + std::string(meant);
    const std::string hint = meant.empty() ? "" : " (" + meant_as + ")";
    if (!screen::DescribeDisplayCode(w, text, k, delimiter, arguments))
      c.Report(index, column_base + WordColumn(text, k, delimiter), Severity::Warning,
               Utf8(word.view()) + " is no display code: it is ignored" + hint, "unknown-code");
    else if (w.size() > 2 && w.starts_with("RE") && !w.starts_with("RESET"))
      c.Report(index, column_base + WordColumn(text, k, delimiter), Severity::Warning,
               Utf8(word.view()) +
                   " is read as a word beginning with RE, which resets the line counter and sets no colour" +
                   (meant.empty() ? std::string() : ": " + meant_as),
               "near-miss");
    if (w == std::string_view("GO"))
      CheckNumberWords(c, index, text, k + 1, k + 2, delimiter, column_base, "GO", 29);
    k += arguments;
  }
}

// The mark-up of a display line: each "»" needs its "«", and what stands
// between them are display codes.
void CheckMarkup(Checker& c, int index, std::string_view text, std::size_t from) {
  const char delimiter = c.lines[index].delimiter;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != kMarkOpen) continue;
    if (i + 1 < text.size() && text[i + 1] == kMarkOpen) {
      ++i;
      continue;
    }
    std::size_t close = text.find(kMarkClose, i + 1);
    if (close == std::string_view::npos) {
      c.Report(index, static_cast<int>(i), Severity::Warning,
               "\u00BB without its \u00AB: the \u00BB is dropped and the rest is shown as it is",
               "unclosed-markup");
      return;
    }
    std::string_view codes = text.substr(i + 1, close - i - 1);
    if (!IsComputed(codes)) CheckCodes(c, index, codes, 1, delimiter, static_cast<int>(i + 1));
    i = close;
  }
}

// The argument prefix the text after a "%" spells out with its argument
// number or "CNT", when that prefix holds a character no variable name can
// (a "-", "_", a letter beyond ASCII): the name read stops there. Empty
// when it spells none.
std::string UnreachableArgument(const Checker& c, std::string_view after_percent) {
  const std::string upper =
      platform::UpperCase(after_percent.substr(0, std::min(after_percent.size(), kNameMax))).str();
  for (const std::string& p : c.prefixes) {
    if (std::all_of(p.begin(), p.end(), lang::IsLetterOrDigit) || !upper.starts_with(p)) continue;
    std::string_view rest = std::string_view(upper).substr(p.size());
    if (rest.starts_with("CNT") || (rest.size() >= 2 && lang::IsDigit(rest[0]) && lang::IsDigit(rest[1])))
      return p;
  }
  return {};
}

// A read of argument number (0: the count variable) of prefix: one of the
// script's own goes to the outline, one of a subroutine must be passed by
// some "/GOSUB" of it.
void CheckArgumentRead(Checker& c, int index, int column, const std::string& prefix, const std::string& key,
                       int number, std::set<std::string>& reported) {
  if (prefix == c.base) {
    c.outline.argument_reads.push_back({index + 1, column + 1, number, Text(key)});
    return;
  }
  auto passed = c.gosub_arguments.find(prefix);
  if (passed == c.gosub_arguments.end() || c.computed_gosub) return;
  // A script of the subroutine's name has arguments of that name too.
  for (const ScriptCall& call : c.outline.calls)
    if (NameKey(call.name.view()) == prefix) return;
  const int most = passed->second;
  if ((number == 0 ? most > 0 : number <= most) || !reported.insert(key).second) return;
  const std::string sub = Utf8(prefix);
  c.Report(index, column, Severity::Warning,
           number == 0 ? "%" + Utf8(key) + " is read but never set: no /GOSUB " + sub +
                             " passes arguments, and without them there is no " + Utf8(key)
                       : "%" + Utf8(key) + " is read but never passed: no /GOSUB " + sub + " passes " +
                             std::to_string(number) + " argument" + (number == 1 ? "" : "s") +
                             " (the most is " + std::to_string(most) + "), so it reads as empty",
           "unpassed-argument");
}

// The inline functions and variable references of a text that is
// substituted: unknown function names, calls never closed, reads of
// variables the script never sets.
void CheckSubstituted(Checker& c, int index, std::string_view text, bool calls_closed,
                      std::set<std::string>& reported) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@') {
      std::size_t j = i + 1;
      while (j < text.size() && (lang::ClassOf(text[j]) & lang::kLetter)) ++j;
      if (j == i + 1 || j >= text.size() || text[j] != '(') continue;
      if (!vars::StartsFunctionCall(text, i)) {
        c.Report(index, static_cast<int>(i), Severity::Warning,
                 Utf8(text.substr(i, j - i + 1)) + " is no inline function: it is shown as it is",
                 "unknown-function");
        continue;
      }
      const Text name = platform::UpperCase(text.substr(i, j - i + 1));
      if ((name == "@DAY(" || name == "@DATE(") && text.substr(j + 1).starts_with("{date})")) {
        const std::string call = Utf8(text.substr(i, j - i + 8));
        c.Report(
            index, static_cast<int>(i), Severity::Warning,
            "{date} has a two-digit year, which a date function reads as 19YY: " + call +
                " is of the 1900s; give it the four-digit form, /SET TODAY @CPY({date},1,6)20@CPY({date},7,2), "
                "then " +
                Utf8(text.substr(i, j - i + 1)) + "%TODAY)",
            "two-digit-year");
      }
      if (!calls_closed) continue;
      int depth = 0;
      std::size_t k = j + 1;
      for (; k < text.size(); ++k) {
        if (text[k] == '(')
          ++depth;
        else if (text[k] == ')' && depth-- == 0)
          break;
      }
      if (k >= text.size())
        c.Report(index, static_cast<int>(i), Severity::Error,
                 "the call " + Utf8(text.substr(i, j - i + 1)) + " is never closed with \")\"",
                 "unclosed-paren");
    } else if (text[i] == '%') {
      std::size_t j = i + 1;
      while (j < text.size() && lang::IsLetterOrDigit(text[j])) ++j;
      if (j == i + 1) {
        if (j < text.size() && text[j] == '%') ++i;
        continue;
      }
      std::string key = NameKey(text.substr(i + 1, j - i - 1));
      if (std::string unreachable = UnreachableArgument(c, text.substr(i + 1)); !unreachable.empty()) {
        if (reported.insert(key).second)
          c.Report(index, static_cast<int>(i), Severity::Warning,
                   "%" + Utf8(key) + " is read here, not an argument of " + Utf8(unreachable) +
                       ": a variable name holds letters and digits only, so under that name the argument "
                       "variables cannot be read (name the script and its link with letters and digits)",
                   "unreachable-argument");
        i = j - 1;
        continue;
      }
      const bool named = c.set_names.count(key) > 0;
      bool given = false;
      for (std::string_view r : vars::kResultVariables) given |= NameKey(r) == key;
      for (const std::string& p : c.prefixes) {
        if (key.size() <= p.size() || key.compare(0, p.size(), p) != 0) continue;
        std::string_view rest = std::string_view(key).substr(p.size());
        const bool count = rest == "CNT";
        if (!count && !(rest.size() == 2 && lang::IsDigit(rest[0]) && lang::IsDigit(rest[1]))) continue;
        given = true;
        // Arguments count from 01: a "00" is no argument, and not judged.
        const int number = count ? 0 : (rest[0] - '0') * 10 + (rest[1] - '0');
        if (!named && (count || number > 0))
          CheckArgumentRead(c, index, static_cast<int>(i), p, key, number, reported);
      }
      if (!named && !given && reported.insert(key).second)
        c.Report(index, static_cast<int>(i), Severity::Warning,
                 "%" + Utf8(key) +
                     " is read but never set in this script (it may come from a caller or the command line)",
                 "unset-variable");
      // A line that reads a variable and stores it ("/(%X EQ "") /SET X
      // none", "/SET LIST %LIST,a") means the read before the first store.
      const std::vector<Store>& stores = c.lines[index].stores;
      const bool own =
          std::any_of(stores.begin(), stores.end(), [&key](const Store& s) { return s.key == key; });
      if (named && !given && !own && c.flow.reached[index] && !MaySet(c, index, key) &&
          reported.insert(key).second) {
        auto first = c.first_store.find(key);
        c.Report(
            index, static_cast<int>(i), Severity::Warning,
            "%" + Utf8(key) + " is read before it is set: no way the run takes to this line passes " +
                (first == c.first_store.end() ? std::string("a line")
                                              : "line " + std::to_string(first->second + 1) + " or another") +
                " that may set it, so it reads as empty unless a caller sets it",
            "read-before-set");
      }
      i = j - 1;
    }
  }
}

// Where the rest of an inline condition that is shown (a display line of
// its own once the condition holds) begins in the text, or npos.
std::size_t ShownRest(std::string_view text, char delimiter) {
  std::string_view rest = text;
  for (;;) {
    Text word1 = lang::GetWord(rest, 1, delimiter);
    Text upper = platform::UpperCase(word1.view());
    if (upper.size() < 2 || upper[1] != '(' || engine::LookupCommand(upper.view()))
      return std::string_view::npos;
    rest = lang::TrimBlanksAndControls(rest.substr(std::min(rest.size(), word1.size() + 1)));
    if (rest.empty() || rest[0] == ':' || rest[0] == '*') return std::string_view::npos;
    if (rest[0] != '/') return static_cast<std::size_t>(rest.data() - text.data());
  }
}

void CheckLineTexts(Checker& c) {
  std::set<std::string> reported;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const Line& line = c.lines[i];
    const int index = static_cast<int>(i);
    std::string_view text = line.text.view();
    if (line.kind == Kind::Label || line.kind == Kind::Comment) continue;
    if (line.kind == Kind::Display) {
      if (text[0] == '.') {
        CheckCodes(c, index, text.substr(1), 1, line.delimiter, 1);
        CheckSubstituted(c, index, text, false, reported);
        continue;
      }
      CheckMarkup(c, index, text, 0);
      CheckSubstituted(c, index, text, true, reported);
      continue;
    }
    // A command line: its quotes and parentheses, then its words.
    std::size_t open = lang::UnclosedAt(text, line.delimiter);
    if (open != std::string_view::npos) {
      const bool quote = text[open] == '"' || text[open] == '\'';
      c.Report(index, static_cast<int>(open), Severity::Error,
               quote ? "this quote is never closed: the words from here on are lost"
                     : "this parenthesis is never closed: the rest of the line is one word",
               quote ? "unclosed-quote" : "unclosed-paren");
    }
    if (line.word == std::string_view("/DISP") || line.word == std::string_view("/DISPLAY"))
      CheckCodes(c, index, text, 2, line.delimiter, 0);
    if (std::size_t rest = ShownRest(text, line.delimiter); rest != std::string_view::npos) {
      if (text[rest] == '.')
        CheckCodes(c, index, text.substr(rest + 1), 1, line.delimiter, static_cast<int>(rest + 1));
      else
        CheckMarkup(c, index, text, rest);
    }
    CheckSubstituted(c, index, text, false, reported);
    // "/MATH" into a variable that "/SET" stored above aborts.
    if (line.word == std::string_view("/MATH")) {
      Text name = lang::GetWord(text, 2, line.delimiter);
      auto set = IsName(name.view()) ? c.set_by_set.find(NameKey(name.view())) : c.set_by_set.end();
      if (set != c.set_by_set.end() && AbortsForText(c, index, set->first))
        c.Report(index, WordColumn(text, 2, line.delimiter), Severity::Error,
                 "/MATH into " + Utf8(set->first) +
                     ", which holds a text whenever the run first gets here (/SET, line " +
                     std::to_string(set->second + 1) + "): a number cannot be stored there (abort 21)",
                 "math-of-text");
    }
    // "/MATH" of a text that reads as a date stores the date's day number.
    if (line.word == std::string_view("/MATH")) {
      Text expression = lang::GetWord(text, 3, line.delimiter);
      std::string_view e = expression.view();
      std::size_t second = e.find('/', e.find('/') + 1);
      if (!IsComputed(e) && second != std::string_view::npos && vars::ParseDate(e)) {
        const std::size_t first = e.find('/');
        const std::string meant = Utf8(e.substr(0, first)) + "/(" +
                                  Utf8(e.substr(first + 1, second - first - 1)) + "*" +
                                  Utf8(e.substr(second + 1)) + ")";
        c.Report(index, WordColumn(text, 3, line.delimiter), Severity::Warning,
                 Utf8(e) +
                     " reads as a date (month/day/year): /MATH stores its day number, not a quotient; "
                     "write " +
                     meant + " to divide",
                 "math-date");
      }
    }
    // "/GETN" with a lowest value and no highest one aborts.
    if (line.word == std::string_view("/GETN") || line.word == std::string_view("/GETNUMBER")) {
      if (lang::WordCount(text, line.delimiter) == 4)
        c.Report(
            index, WordColumn(text, 4, line.delimiter), Severity::Error,
            Utf8(line.word.view()) + " has a lowest value and no highest one (abort 58): give both, or neither",
            "getn-range");
    }
    // "/GETS" starts its field with the text of its default variable.
    if (line.word == std::string_view("/GETS") || line.word == std::string_view("/GETSTRING")) {
      Text name = lang::GetWord(text, 3, line.delimiter);
      const std::string key = NameKey(name.view());
      bool set = !IsName(name.view()) || c.stored.count(key) > 0;
      for (std::string_view r : vars::kResultVariables) set |= NameKey(r) == key;
      if (!set)
        c.Report(index, WordColumn(text, 3, line.delimiter), Severity::Warning,
                 "the field starts with the text of " + Utf8(key) +
                     ", which no command of this script stores: it shows \"N/A!\" unless a caller sets it",
                 "unset-default");
    }
    if (line.word == std::string_view("/BOX")) {
      CheckNumberWords(c, index, text, 2, 2, line.delimiter, 0, "/BOX's left column", 25);
      CheckNumberWords(c, index, text, 4, 4, line.delimiter, 0, "/BOX's right column", 25);
      CheckNumberWords(c, index, text, 3, 3, line.delimiter, 0, "/BOX's top row", 24);
      CheckNumberWords(c, index, text, 5, 5, line.delimiter, 0, "/BOX's bottom row", 24);
    }
    // "/INC" and "/DEC" of a variable that only "/SET" ever stores abort.
    if (line.word == std::string_view("/INC") || line.word == std::string_view("/DEC")) {
      Text name = lang::GetWord(text, 2, line.delimiter);
      if (!IsName(name.view())) continue;
      std::string key = NameKey(name.view());
      auto set = c.set_by_set.find(key);
      if (set == c.set_by_set.end() || !AbortsForText(c, index, key)) continue;
      c.Report(index, WordColumn(text, 2, line.delimiter), Severity::Error,
               Utf8(line.word.view()) + " of " + Utf8(key) +
                   ", which holds a text whenever the run first gets here (/SET, line " +
                   std::to_string(set->second + 1) + "): a text cannot be counted (abort 22)",
               "inc-of-text");
    }
  }
}

}  // namespace

bool ReadScript(const std::string& host_path, std::vector<Text>& lines, std::string& error) {
  lang::ScriptFile file;
  if (!lang::LoadScriptFile(host_path, file)) {
    error = "cannot be read";
    return false;
  }
  std::uint32_t pos = file.start;
  Text line;
  while (lang::NextLine(file, pos, file.marker, line)) lines.push_back(line);
  return true;
}

std::vector<Finding> CheckScript(const std::vector<Text>& lines, std::string_view base,
                                 const ScriptFinder& exists, Outline* outline) {
  Checker c;
  c.exists = &exists;
  c.base = NameKey(base);
  c.prefixes.insert(c.base);
  ReadLines(c, lines);
  if (c.lines.empty()) return {};
  CheckLabels(c);
  CheckCommandWords(c);
  CheckLoops(c);
  BuildFlow(c);
  CheckReturns(c);
  CheckAskFallbacks(c);
  CheckUnreachable(c);
  CheckLineTexts(c);
  std::stable_sort(c.findings.begin(), c.findings.end(), [](const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  if (outline) {
    for (const auto& label : c.labels) c.outline.labels.push_back(label.first);
    *outline = std::move(c.outline);
  }
  return c.findings;
}

}  // namespace check
