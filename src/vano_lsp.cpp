// vano-lsp: the language server for VANO scripts, on standard input and
// output (JSON-RPC with Content-Length headers). It reads each open script
// as the interpreter does (the editor's UTF-8 turned into code page 437)
// and answers from the program's own tables: the checker's findings as
// diagnostics on every open and change, hover texts from the reference,
// labels and called scripts for definitions and references, completion of
// command words, labels, variables, functions and display codes, and the
// labels as the outline.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "check/check.h"
#include "check/finder.h"
#include "check/tree.h"
#include "engine/dispatch.h"
#include "io/outcomes.h"
#include "lang/words.h"
#include "platform/cp437.h"
#include "screen/display.h"

namespace {

using nlohmann::json;
using platform::Text;

// One row of the hover reference. FindHover matches kind and key together, so the same key may
// stand under two kinds without a clash. The completion lists reuse the text as the detail of
// their items.
struct HoverEntry {
  std::string_view kind;  // "command", "function", "code", "code-prefix" or "abort"
  std::string_view key;   // upper case: "/GOTO", "@CPY", "YE", "21"
  std::string_view text;  // the reference's row, mark-down
};

// The table has static storage, so pointers to its rows, as FindHover and FindCode return them,
// stay valid for the whole run.
constexpr HoverEntry kHover[] = {
#include "lsp_hover.inc"
};

struct Document {
  std::string path;         // the host path of a file: URI, else empty
  std::vector<Text> lines;  // as the interpreter reads them
};

// The state kept between messages. Handle changes it while main reads one message at a time, so a
// request sees the text left by the last open or change that came before it.
struct Server {
  std::map<std::string, Document> docs;  // by URI
  bool shut_down = false;                // "shutdown" was asked
};

Server g_server;

// ---- Messages ---------------------------------------------------------------

bool ReadMessage(json& out) {
  // Reads header lines up to the blank one, then exactly the announced number of bytes. False
  // means the stream can't be followed any further (input ended, no length given, or a body cut
  // short) and ends main's loop.
  std::size_t length = 0;
  bool have_length = false;
  char header[1024];
  for (;;) {
    if (!std::fgets(header, sizeof header, stdin)) return false;
    std::string_view h = header;
    if (h == "\r\n" || h == "\n") break;
    if (h.starts_with("Content-Length:")) {
      // The number starts after the 15 characters of "Content-Length:"; strtoul itself skips the
      // blank before it.
      length = std::strtoul(header + 15, nullptr, 10);
      have_length = true;
    }
  }
  // The length is checked before the body is allocated, so a wild number can't claim more than 64
  // MiB (67,108,864 bytes).
  if (!have_length || length > (64u << 20)) return false;
  std::string body(length, '\0');
  if (std::fread(body.data(), 1, length, stdin) != length) return false;
  // With exceptions turned off, bad JSON gives a discarded value and the function still answers
  // true. The body has been read in full by then, so main can report the error and go on with the
  // next message.
  out = json::parse(body, nullptr, false);
  return true;
}

// Writes one framed message. The length counts the bytes of the dumped text, not its characters.
// Invalid UTF-8 is replaced instead of making dump throw, and the flush is needed because the
// client waits for the answer while the pipe would otherwise hold it back.
void Send(const json& message) {
  std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  std::printf("Content-Length: %zu\r\n\r\n", body.size());
  std::fwrite(body.data(), 1, body.size(), stdout);
  std::fflush(stdout);
}

void Reply(const json& id, const json& result) { Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}); }

void ReplyError(const json& id, int code, const std::string& message) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// ---- Documents --------------------------------------------------------------

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PathOfUri(std::string_view uri) {
  if (!uri.starts_with("file://")) return {};
  uri.remove_prefix(7);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // An escape counts only when two hex digits follow; otherwise the "%" is kept as an ordinary
    // character.
    if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// The reverse of PathOfUri: a byte that is not a letter, a digit or one of "/-._~" becomes "%XX".
// The loop variable is unsigned because isalnum must not get a negative value and because a
// sign-extended byte would print more than two hex digits.
std::string UriOfPath(std::string_view path) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
      uri += static_cast<char>(c);
    } else {
      // Three characters, such as "%20", and the closing zero fill the buffer exactly.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    }
  }
  return uri;
}

// The editor's text as lines in code page 437 (line ends of either kind).
std::vector<Text> LinesOf(std::string_view text) {
  std::vector<Text> lines;
  std::size_t pos = 0;
  // The bound is "<=" so that the text after the last line end is looked at too. A last line
  // without a line end sets pos to size + 1, which ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // An empty rest after the last line end is no line: "A\r\nB\n" gives two lines, and an empty
    // text gives none. Empty lines in the middle are kept, so that indexes stay equal to the
    // editor's line numbers.
    if (end == text.size() && line.empty()) break;
    // Code page 437 has one byte for a character, which lets byte indexes into these lines serve
    // as the protocol's character positions.
    lines.emplace_back(platform::Utf8ToCp437(line));
    pos = end + 1;
  }
  return lines;
}

// Line numbers come from the client and may lie outside the script; such a line reads as empty.
// The view points into the document's lines and ends with them when the next change replaces them.
std::string_view LineAt(const Document& d, int line) {
  return line >= 0 && line < static_cast<int>(d.lines.size()) ? d.lines[line].view() : std::string_view();
}

json Position(int line, int character) { return {{"line", line}, {"character", character}}; }

// Both ends are on the same line and "to" is exclusive, as the protocol has it. Lines and
// characters count from 0 here, while the checker's findings count from 1.
json Range(int line, int from, int to) {
  return {{"start", Position(line, from)}, {"end", Position(line, to)}};
}

json Location(const std::string& uri, int line, int from, int to) {
  return {{"uri", uri}, {"range", Range(line, from, to)}};
}

// ---- Words ------------------------------------------------------------------

bool IsWordChar(char c) {
  // Brackets, commas and mark-up signs end a word, so "@CPY(A" gives "@CPY" under the cursor, the
  // form in which the reference keeps its keys. A colon, a slash or a dot belongs to the word.
  return c != ' ' && c != '\t' && c != '%' && c != '(' && c != ')' && c != ',' && c != screen::kMarkOpen &&
         c != screen::kMarkClose && c != '"' && c != '\'';
}

// The word of the line around a character position: [from, to).
std::pair<int, int> WordAround(std::string_view text, int at) {
  int n = static_cast<int>(text.size());
  // A position past the end is moved to the end. The word may also end right at the cursor: in
  // "/GOTO END" position 9 still gives {6, 9}. Between two separators from equals to, which
  // callers take as no word.
  int from = std::min(at, n), to = std::min(at, n);
  while (from > 0 && IsWordChar(text[from - 1])) --from;
  while (to < n && IsWordChar(text[to])) ++to;
  return {from, to};
}

std::string Utf8(std::string_view s) { return platform::Cp437ToUtf8(s); }

// The label a word names for a jump: upper-cased, with its colon.
std::string LabelKey(std::string_view word) {
  // The colon is added only when missing, so "end" and ":END" both become ":END", the form
  // LabelOfLine gives for the line itself. Comparing labels relies on both sides having this form.
  std::string upper = platform::UpperCase(word).str();
  return upper.starts_with(':') ? upper : ":" + upper;
}

// The label a label line defines.
std::string LabelOfLine(std::string_view text) {
  return platform::UpperCase(lang::TrimBlanksAndControls(text)).str();
}

bool IsLabelLine(std::string_view text) { return !text.empty() && text[0] == ':'; }

// The words of a command line that name labels: (word number, the label).
std::vector<std::pair<int, std::string>> LabelWords(std::string_view text) {
  std::vector<std::pair<int, std::string>> out;
  if (text.empty() || text[0] != '/') return out;
  const int count = lang::WordCount(text, lang::kBlank);
  const std::string word = platform::UpperCase(lang::GetWord(text, 1, lang::kBlank).view()).str();
  // Adds word n when the line has it. A word with "%", "@" or "~" is passed over, because its text
  // as written is not taken as a label's name.
  auto add = [&](int n) {
    if (n <= count) {
      Text w = lang::GetWord(text, n, lang::kBlank);
      if (!w.empty() && w.view().find_first_of("%@~") == std::string_view::npos)
        out.emplace_back(n, LabelKey(w.view()));
    }
  };
  if (word == "/GOTO") add(2), add(3);
  if (word == "/IF" || word == "/INKEY") add(3);
  if (word == "/GOSUB" || word == "/STOP") add(2);
  // Commands with outcome labels come from the shared table; a label_word of 0 or less adds
  // nothing.
  for (const io::OutcomeLabels& o : io::kOutcomes)
    if (o.command == word && o.label_word > 0) add(o.label_word);
  return out;
}

// Where word n of a line starts.
int ColumnOfWord(std::string_view text, int n) {
  // Each search starts behind the word before, so a word that also occurs earlier is not mistaken
  // for it. In "/GOTO GO GO" word 1 ends at 5, word 2 is found at 6 and not inside "/GOTO", and
  // word 3 at 9.
  std::size_t from = 0;
  for (int k = 1; k <= n; ++k) {
    Text w = lang::GetWord(text, k, lang::kBlank);
    std::size_t at = text.find(w.view(), from);
    if (at == std::string_view::npos) return static_cast<int>(from);
    if (k == n) return static_cast<int>(at);
    from = at + w.size();
  }
  return 0;
}

// The line a jump from line index to the label reaches: the nearest label
// line below, else the first.
std::optional<int> ResolveLabel(const Document& d, const std::string& label, int index) {
  std::optional<int> first;
  for (int i = 0; i < static_cast<int>(d.lines.size()); ++i) {
    if (!IsLabelLine(d.lines[i].view()) || LabelOfLine(d.lines[i].view()) != label) continue;
    if (!first) first = i;
    if (i > index) return i;
  }
  return first;
}

// The label under the cursor: a label line, or a word of a command that names one.
std::optional<std::string> LabelUnder(const Document& d, int line, int at) {
  std::string_view text = LineAt(d, line);
  if (IsLabelLine(text)) return LabelOfLine(text);
  for (const auto& [n, label] : LabelWords(text)) {
    int from = ColumnOfWord(text, n);
    int to = from + static_cast<int>(lang::GetWord(text, n, lang::kBlank).size());
    // The end is included, so a cursor standing right behind the last letter still finds the
    // label.
    if (at >= from && at <= to) return label;
  }
  return std::nullopt;
}

// Whether the position is inside mark-up (between » and «) or on a line of
// display codes.
bool InMarkup(std::string_view text, int at) {
  if (!text.empty() && text[0] == '.') return true;
  // Only the text before the position decides: the nearest opening sign must have no closing sign
  // between it and the position.
  std::size_t open = text.substr(0, at).find_last_of(screen::kMarkOpen);
  if (open == std::string_view::npos) return false;
  return text.substr(open, at - open).find(screen::kMarkClose) == std::string_view::npos;
}

// Compares exactly, so callers must pass the key in upper case as the table holds it. Answers null
// when there is no such row.
const HoverEntry* FindHover(std::string_view kind, std::string_view key) {
  for (const HoverEntry& e : kHover)
    if (e.kind == kind && e.key == key) return &e;
  return nullptr;
}

// The display code a word of mark-up is: itself, else the longest code
// that begins such words ("RESET" is a "RE…" code).
const HoverEntry* FindCode(std::string word) {
  // A leading "+" is not part of the key; a lone "+" stays as it is.
  if (word.size() > 1 && word[0] == '+') word.erase(0, 1);
  if (const HoverEntry* e = FindHover("code", word)) return e;
  // A prefix must be shorter than the word itself. If both "R" and "RE" were prefixes in the
  // table, "RESET" would take "RE", whatever their order.
  const HoverEntry* best = nullptr;
  for (const HoverEntry& e : kHover)
    if (e.kind == "code-prefix" && word.starts_with(e.key) && word != e.key &&
        (!best || e.key.size() > best->key.size()))
      best = &e;
  return best;
}

// ---- Requests ---------------------------------------------------------------

Document* DocOf(const json& params) {
  // A missing field makes at() throw, which main turns into an "invalid params" error. Null means
  // the document is not open; otherwise the pointer holds until didClose erases the entry.
  auto it = g_server.docs.find(params.at("textDocument").at("uri").get<std::string>());
  return it == g_server.docs.end() ? nullptr : &it->second;
}

// A negative character is raised to 0, since the word search indexes the line with it. The line
// number is left alone because LineAt copes with any value.
std::pair<int, int> PositionOf(const json& params) {
  return {params.at("position").at("line").get<int>(),
          std::max(0, params.at("position").at("character").get<int>())};
}

void PublishDiagnostics(const std::string& uri, const Document& d) {
  // A file's script is checked with the scripts its calls reach, which
  // tell it the labels they have; an unsaved one finds no called script.
  std::vector<check::Finding> findings;
  if (d.path.empty()) {
    findings = check::CheckScript(d.lines, "SCRIPT", [](std::string_view) { return true; });
  } else {
    // The set of scripts already checked starts empty on every call, so that each change checks
    // the whole call tree again. Only the first entry, taken as the open script, is published;
    // findings in called scripts are dropped.
    std::set<std::string> done;
    std::vector<check::FileFindings> tree = check::CheckCallTree(d.path, d.lines, done);
    if (!tree.empty()) findings = std::move(tree.front().findings);
  }
  json list = json::array();
  for (const check::Finding& f : findings) {
    std::string_view text = LineAt(d, f.line - 1);
    int from = std::min(f.column - 1, static_cast<int>(text.size()));
    int to = from;
    while (to < static_cast<int>(text.size()) && text[to] != ' ') ++to;
    // A finding on a blank would have an empty range, so it is stretched to the end of the line.
    if (to == from) to = static_cast<int>(text.size());
    list.push_back({{"range", Range(f.line - 1, from, std::max(to, from))},
                    {"severity", f.severity == check::Severity::Error ? 1 : 2},
                    {"code", std::string(f.code)},
                    {"source", "vano-check"},
                    {"message", f.message}});
  }
  // The message goes out even when the list is empty, because that is what removes the marks of
  // mistakes since corrected. In the protocol severity 1 is an error and 2 a warning.
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", {{"uri", uri}, {"diagnostics", list}}}});
}

// Chooses the kind of row by the word's place and form; a null result tells the client there is
// nothing to show. The order of the tests matters: a word with "@" counts as a function even
// inside mark-up, and digits inside mark-up are looked up as a display code before the abort
// numbers are tried.
json Hover(const Document& d, int line, int at) {
  std::string_view text = LineAt(d, line);
  auto [from, to] = WordAround(text, at);
  if (from == to) return nullptr;
  std::string word = platform::UpperCase(text.substr(from, to - from)).str();
  const HoverEntry* e = nullptr;
  if (from == 0 && word.starts_with('/')) {
    e = FindHover("command", word);
  } else if (word.starts_with('@')) {
    e = FindHover("function", word);
  } else if (InMarkup(text, from)) {
    e = FindCode(word);
  } else if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos) {
    // A bare number has a meaning only behind "ABORT": the blanks between them are cut off first,
    // so "ABORT 21" looks up the abort row "21".
    std::string before = platform::UpperCase(text.substr(0, from)).str();
    while (!before.empty() && before.back() == ' ') before.pop_back();
    if (before.ends_with("ABORT")) e = FindHover("abort", word);
  }
  if (!e) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", std::string(e->text)}}},
          {"range", Range(line, from, to)}};
}

json Definition(const Document& d, const std::string& uri, int line, int at) {
  std::string_view text = LineAt(d, line);
  auto [from, to] = WordAround(text, at);
  // A command word that is no command calls the script of that name.
  if (from == 0 && text.starts_with('/') && to > 1 && text[1] != '(') {
    // The word keeps its case for the file search and is upper-cased only for the command lookup,
    // as a host file system may tell cases apart.
    std::string word(text.substr(0, to));
    if (engine::LookupCommand(platform::UpperCase(word).view())) return nullptr;
    // Without a path there is no directory to start the search from.
    if (d.path.empty()) return nullptr;
    check::ScriptSearch search{check::DirectoryOf(d.path), {}};
    std::string found = check::FindCalledScript(search, word.substr(1));
    if (found.empty()) return nullptr;
    // A file: URI needs an absolute path. realpath allocates its result, so it is copied and then
    // freed; if it fails, the path is used as found.
    if (char* real = realpath(found.c_str(), nullptr)) {  // one found in the current directory is relative
      found = real;
      std::free(real);
    }
    // The target is the start of the called script, as an empty range on its first line.
    return Location(UriOfPath(found), 0, 0, 0);
  }
  std::optional<std::string> label = LabelUnder(d, line, at);
  if (!label) return nullptr;
  std::optional<int> target = ResolveLabel(d, *label, line);
  if (!target) return nullptr;
  return Location(uri, *target, 0, static_cast<int>(d.lines[*target].size()));
}

// Lists the lines that name the label under the cursor, comparing the normalised names that
// LabelOfLine and LabelWords give. No label gives an empty list, not null. Where a label is
// defined twice, the uses of both are listed together, since only the name is compared.
json References(const Document& d, const std::string& uri, int line, int at, bool with_declaration) {
  json list = json::array();
  std::optional<std::string> label = LabelUnder(d, line, at);
  if (!label) return list;
  for (int i = 0; i < static_cast<int>(d.lines.size()); ++i) {
    std::string_view text = d.lines[i].view();
    if (IsLabelLine(text)) {
      if (with_declaration && LabelOfLine(text) == *label)
        list.push_back(Location(uri, i, 0, static_cast<int>(text.size())));
      continue;
    }
    for (const auto& [n, named] : LabelWords(text)) {
      if (named != *label) continue;
      int from = ColumnOfWord(text, n);
      list.push_back(
          Location(uri, i, from, from + static_cast<int>(lang::GetWord(text, n, lang::kBlank).size())));
    }
  }
  return list;
}

// The variables the script stores, by the commands that store one.
std::set<std::string> VariablesSet(const Document& d) {
  // Built once, on the first call; the keys are upper case because the command word is upper-cased
  // before the lookup.
  static const std::set<std::string> kStoring = {"/SET",  "/MATH",      "/INC",   "/DEC",
                                                 "/GETS", "/GETSTRING", "/GETN",  "/GETNUMBER",
                                                 "/GD",   "/GETENV",    "/SUBST", "/FILEPOS"};
  std::set<std::string> names;
  for (const Text& t : d.lines) {
    std::string_view text = t.view();
    if (text.empty() || text[0] != '/') continue;
    if (!kStoring.contains(platform::UpperCase(lang::GetWord(text, 1, lang::kBlank).view()).str())) continue;
    std::string name = platform::UpperCase(lang::GetWord(text, 2, lang::kBlank).view()).str();
    // A name containing one of these signs is not a plain name and is not offered. The set drops
    // duplicates and gives the names in sorted order.
    if (!name.empty() && name.find_first_of("%@~(") == std::string::npos) names.insert(name);
  }
  return names;
}

// Offers one group of items according to what stands at the start of the word under the cursor:
// commands, variables, or display codes; anywhere else functions, labels and variables together.
// The whole group is sent without matching it against the letters typed so far. The kind numbers
// are the protocol's: 3 function, 6 variable, 14 keyword, 20 enum member, 21 constant.
json Completion(const Document& d, int line, int at) {
  std::string_view text = LineAt(d, line);
  auto [from, to] = WordAround(text, at);
  (void)to;
  // The character before the word tells a variable, because "%" is no word character: in "%NA" the
  // word is "NA" and before is "%".
  const char before = from > 0 ? text[from - 1] : '\0';
  // Commands are offered only in the first word, on an empty line or one that begins with "/".
  const bool command = from == 0 && (text.empty() || text[0] == '/');
  json items = json::array();
  auto item = [&](const std::string& label, int kind, std::string_view detail) {
    items.push_back({{"label", label}, {"kind", kind}, {"detail", std::string(detail)}});
  };
  if (command) {
    for (const engine::CommandEntry& c : engine::CommandTable()) {
      const HoverEntry* e = FindHover("command", c.word);
      item(Utf8(c.word), 14, e ? e->text : std::string_view());
    }
    return items;
  }
  if (before == '%' || (from < static_cast<int>(text.size()) && text[from] == '%')) {
    for (const std::string& v : VariablesSet(d)) item(Utf8(v), 6, "a variable the script sets");
    return items;
  }
  if (InMarkup(text, from)) {
    for (const HoverEntry& e : kHover)
      if (e.kind == "code" || e.kind == "code-prefix") item(std::string(e.key), 21, e.text);
    return items;
  }
  for (const HoverEntry& e : kHover)
    if (e.kind == "function") item(std::string(e.key) + "(", 3, e.text);
  // The colon is left off, since a jump may name its label without one. Cutting one character is
  // possible on any label line: it begins with ":", which trimming blanks does not remove.
  for (const Text& t : d.lines)
    if (IsLabelLine(t.view())) item(Utf8(LabelOfLine(t.view()).substr(1)), 20, "a label of the script");
  for (const std::string& v : VariablesSet(d)) item(Utf8(v), 6, "a variable the script sets");
  return items;
}

// The outline is a flat list of the label lines in script order. The protocol wants selectionRange
// inside range, which using the same range for both satisfies. Kind 20 is a symbol kind here
// ("key"), a different numbering from that of the completion items.
json Symbols(const Document& d) {
  json list = json::array();
  for (int i = 0; i < static_cast<int>(d.lines.size()); ++i) {
    std::string_view text = d.lines[i].view();
    if (!IsLabelLine(text)) continue;
    json range = Range(i, 0, static_cast<int>(text.size()));
    list.push_back(
        {{"name", Utf8(LabelOfLine(text))}, {"kind", 20}, {"range", range}, {"selectionRange", range}});
  }
  return list;
}

// A change value of 1 asks the client for the full text on every change; Handle depends on this,
// as it takes a change's text for the whole script. The last trigger character is "»" in UTF-8,
// the sign that opens mark-up.
json Capabilities() {
  return {{"capabilities",
           {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true},
            {"completionProvider", {{"triggerCharacters", {"/", "%", "@", "\xc2\xbb"}}}}}},
          {"serverInfo", {{"name", "vano-lsp"}, {"version", VANO_VERSION}}}};
}

// Answers one message; false when the server is to end.
bool Handle(const json& m, int& exit_code) {
  if (!m.is_object()) return true;
  const std::string method = m.value("method", "");
  // A message without an id is a notification, which must not be answered; its id stays null here.
  const json id = m.contains("id") ? m.at("id") : json();
  const json params = m.value("params", json::object());
  const bool request = m.contains("id");
  if (method == "exit") {
    // The protocol asks for exit code 0 only when "shutdown" came before "exit".
    exit_code = g_server.shut_down ? 0 : 1;
    return false;
  }
  if (method == "initialize") return Reply(id, Capabilities()), true;
  if (method == "shutdown") {
    g_server.shut_down = true;
    return Reply(id, nullptr), true;
  }
  if (method == "textDocument/didOpen" || method == "textDocument/didChange") {
    const std::string uri = params.at("textDocument").at("uri");
    // Creates the entry on open and reuses it on change. If a later field is missing, at() throws
    // before the lines are replaced, so the earlier text stays in place.
    Document& d = g_server.docs[uri];
    d.path = PathOfUri(uri);
    // With full texts only the last change of a message counts, as it replaces those before it.
    const std::string text = method == "textDocument/didOpen"
                                 ? params.at("textDocument").at("text").get<std::string>()
                                 : params.at("contentChanges")
                                       .at(params.at("contentChanges").size() - 1)
                                       .at("text")
                                       .get<std::string>();
    d.lines = LinesOf(text);
    // Runs after the new lines are stored, because the check and the ranges are both taken from
    // the document.
    PublishDiagnostics(uri, d);
    return true;
  }
  if (method == "textDocument/didClose") {
    g_server.docs.erase(params.at("textDocument").at("uri").get<std::string>());
    return true;
  }
  if (!request) return true;  // other notifications need nothing
  Document* d = params.is_object() && params.contains("textDocument") ? DocOf(params) : nullptr;
  // A request on a document that is not open gets a null result. This must come before the calls
  // below, which use d without testing it.
  if (method.starts_with("textDocument/") && !d) return Reply(id, nullptr), true;
  if (method == "textDocument/documentSymbol") return Reply(id, Symbols(*d)), true;
  if (method == "textDocument/hover" || method == "textDocument/definition" ||
      method == "textDocument/references" || method == "textDocument/completion") {
    auto [line, at] = PositionOf(params);
    if (method == "textDocument/hover") Reply(id, Hover(*d, line, at));
    if (method == "textDocument/definition")
      Reply(id, Definition(*d, params.at("textDocument").at("uri"), line, at));
    if (method == "textDocument/completion") Reply(id, Completion(*d, line, at));
    if (method == "textDocument/references") {
      bool with = params.contains("context") && params.at("context").value("includeDeclaration", false);
      Reply(id, References(*d, params.at("textDocument").at("uri"), line, at, with));
    }
    return true;
  }
  // -32601 is JSON-RPC's code for an unknown method. Only requests get here, as notifications have
  // returned above.
  ReplyError(id, -32601, "no such method: " + method);
  return true;
}

}  // namespace

// The JSON library's errors are caught around each message; what else may
// throw is running out of memory, which ends the server.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--version") {
      std::puts("vano-lsp " VANO_VERSION);
      return 0;
    }
    if (a != "--stdio") {
      std::fputs(
          "usage: vano-lsp [--stdio]\n"
          "The language server for VANO scripts, on standard input and output.\n",
          a == "-h" || a == "--help" ? stdout : stderr);
      return a == "-h" || a == "--help" ? 0 : 2;
    }
  }
  json m;
  int exit_code = 1;  // input ended without "exit"
  while (ReadMessage(m)) {
    if (m.is_discarded()) {
      // A text that can't be parsed has no id to answer to, so JSON-RPC wants null there, with the
      // code -32700.
      Send({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "parse error"}}}});
      continue;
    }
    // A request whose fields are of the wrong kind gets an error, not an end.
    json id = m.is_object() && m.contains("id") ? m.at("id") : json();
    // Stays true when Handle throws, so one bad message doesn't end the server.
    bool go_on = true;
    try {
      go_on = Handle(m, exit_code);
    } catch (const json::exception& e) {
      // The id was taken before Handle ran so that it is at hand here; a faulty notification has
      // none and is passed over silently. -32602 stands for invalid parameters.
      if (!id.is_null()) ReplyError(id, -32602, e.what());
    }
    if (!go_on) break;
  }
  return exit_code;
}
