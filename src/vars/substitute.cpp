// Text substitution. The steps run in a fixed order on a working text of at
// most 254 characters: enclosing double quotes, the file-picker forms, the
// built-in names, then one left-to-right scan for "%", "~" and "@" whose
// output is never scanned again. Positions here are 0-based.
#include "vars/substitute.h"
#include "vars/results.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "lang/abort.h"
#include "lang/chars.h"
#include "lang/hooks.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/timing.h"
#include "vars/dates.h"
#include "vars/functions.h"
#include "vars/numbers.h"
#include "vars/store.h"

namespace vars {

SubstitutionObserver g_substitution_observer = nullptr;  // told of each outermost substitution

namespace {

struct SubstituteState {
  int depth = 0;  // substitutions under way (a mask inside a picker form nests)
};

SubstituteState g_substitute;

constexpr std::size_t kInputMax = 254;
constexpr std::array<std::string_view, 3> kPickerKeys = {"$P", "$F", "$E"};

using lang::IsDigit;

Picker g_picker = nullptr;  // the picker of "$P", "$F" and "$E"; set at start-up

// Replaces text[from, to) by value; answers the position after the value.
std::size_t Replace(Text& text, std::size_t from, std::size_t to, std::string_view value) {
  Text next(text.view().substr(0, from));
  next += value;
  std::size_t after = next.size();
  next += text.view().substr(to);
  text = next;
  return after;
}

// One pass of a picker key: every form is replaced by the pick, which is
// also stored in "FILENAME".
void PickerPass(Text& work, std::string_view key) {
  std::size_t i = 0;
  while ((i = work.view().find(key, i)) != std::string_view::npos) {
    std::size_t end = i + key.size();
    Text mask("*.*");
    if (end < work.size() && work[end] == '(') {
      std::size_t close = work.view().find(')', end + 1);
      if (close != std::string_view::npos) {
        mask = Substitute(work.view().substr(end + 1, close - end - 1));
        end = close + 1;
      }
    }
    Text pick = g_picker ? g_picker(mask.view(), key) : Text();
    if (!SetText(kFileName, pick.view())) lang::Abort(lang::kFileNameNotStored);
    i = Replace(work, i, end, pick.view());
  }
}

// The values of the built-in names, each read at most once per substitution.
struct BuiltIns {
  std::optional<platform::DateTime> now;  // the clock, read on first use
  platform::DateTime& Now() {
    if (!now) now = platform::Now();
    return *now;
  }
};

Text BuiltInValue(std::size_t which, BuiltIns& b) {
  switch (which) {
    case 0: return lang::CurrentScriptName();
    case 1: {
      const platform::DateTime& t = b.Now();
      return DateText(DayNumber(t.year, t.month, t.day));
    }
    case 2: {
      const platform::DateTime& t = b.Now();
      Text s = TimeText(t.hour * 3600 + t.minute * 60 + t.second);
      return s.size() < 8 ? Text(" ") + s.view() : s;
    }
    case 3: return lang::HomeDirectory();
    case 4: return FormatNumberPicture("@@", platform::WhereX());
    default: return FormatNumberPicture("@@", platform::WhereY());
  }
}

constexpr std::array<std::string_view, 6> kBuiltInNames = {"{script}", "{date}", "{time}",
                                                           "{home}",   "{X}",    "{Y}"};

void ReplaceBuiltIns(Text& work) {
  BuiltIns b;
  for (std::size_t k = 0; k < kBuiltInNames.size(); ++k) {
    std::string_view name = kBuiltInNames[k];
    std::size_t i = work.view().find(name);
    if (i == std::string_view::npos) continue;
    Text value = BuiltInValue(k, b);
    do i = Replace(work, i, i + name.size(), value.view());
    while ((i = work.view().find(name, i)) != std::string_view::npos);
  }
}

// What lies between the "(" at text[pos] and the next ")" (or the end of the
// text): a number picture or a justification suffix; pos is moved past the
// ")". Empty, and pos unchanged, when text[pos] is no "(".
std::string_view ReadParenthesised(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '(') return {};
  std::size_t close = text.find(')', pos + 1);
  std::size_t end = close == std::string_view::npos ? text.size() : close;
  std::string_view inside = text.substr(pos + 1, end - pos - 1);
  pos = close == std::string_view::npos ? text.size() : close + 1;
  return inside;
}

// Every run of two or more backslashes becomes one.
void CollapseBackslashes(Text& t) {
  std::size_t w = 0;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (t[r] != '\\' || w == 0 || t[w - 1] != '\\') t[w++] = t[r];
  t.truncate(w);
}

}  // namespace

Text NumberText(std::string_view text, std::size_t& pos, double value) {
  if (pos < text.size() && text[pos] == '(') return FormatNumberPicture(ReadParenthesised(text, pos), value);
  return FormatNumber(value);
}

Text Justify(std::string_view value, int width, char side) {
  if (width < 0 || width > static_cast<int>(platform::kTextMax) ||
      value.size() >= static_cast<std::size_t>(width))
    return Text(value);
  std::size_t pad = static_cast<std::size_t>(width) - value.size();
  std::size_t before = side == 'R' ? pad : side == 'C' ? pad / 2 : 0;
  Text out;
  for (std::size_t i = 0; i < before; ++i) out.push_back(' ');
  out += value;
  while (out.size() < static_cast<std::size_t>(width)) out.push_back(' ');
  return out;
}

namespace {

// The value of the variable v (null: missing) of a "%" reference, with
// what may follow its name: text[pos] on is the rest of the text after the
// name, and pos is moved past the picture or the justification suffix the
// value takes.
void AppendValue(const Variable* v, std::string_view text, std::size_t& pos, Text& out) {
  if (!v) return;
  if (v->kind == VariableKind::Number) {
    out += NumberText(text, pos, v->number).view();
    return;
  }
  // A justification suffix: "(" L, R or C, and a whole number up to ")".
  if (pos + 1 < text.size() && text[pos] == '(') {
    char side = platform::UpperChar(text[pos + 1]);
    if (side == 'L' || side == 'R' || side == 'C') {
      std::size_t after = pos;
      std::string_view width_text = ReadParenthesised(text, after).substr(1);
      if (auto width = ParsePlainInteger(width_text)) {
        out += Justify(v->text, *width, side).view();
        pos = after;
        return;
      }
    }
  }
  out += v->text;
}

std::size_t NameEnd(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && lang::IsLetterOrDigit(text[end])) ++end;
  return end;
}

}  // namespace

void ReadVariableReference(std::string_view text, std::size_t& pos, Text& out) {
  const std::size_t end = NameEnd(text, pos);
  if (end == pos + 1) {
    out.push_back('%');
    pos += end < text.size() && text[end] == '%' ? 2 : 1;
    return;
  }
  const Variable* v = FindVariable(text.substr(pos + 1, end - pos - 1));
  pos = end;
  AppendValue(v, text, pos, out);
}

void ReadCharacterCode(std::string_view text, std::size_t& pos, Text& out) {
  std::size_t end = pos + 1;
  unsigned code = 0;
  while (end < text.size() && end < pos + 4 && IsDigit(text[end])) code = code * 10 + (text[end++] - '0');
  if (end > pos + 1) {
    out.push_back(static_cast<char>(code % 256));
    pos = end;
    return;
  }
  out.push_back('~');
  pos += end < text.size() && text[end] == '~' ? 2 : 1;
}

void SetPicker(Picker picker) { g_picker = picker; }

namespace {

// The characters substitution acts on, by the step that reads them:
// enclosing quotes, the picker keys, built-in names, and the references,
// codes and calls of the scan.
enum Active : std::uint8_t { kQuote = 1, kPicker = 2, kName = 4, kScanned = 8 };
constexpr std::array<std::uint8_t, 256> kActive = [] {
  std::array<std::uint8_t, 256> t{};
  t['"'] = kQuote;
  t['$'] = kPicker;
  t['{'] = kName;
  for (unsigned char c : std::string_view("%@~")) t[c] = kScanned;
  return t;
}();

// A text without any of them, short enough not to be cut, is its own result.
bool Inactive(std::string_view text) {
  return text.size() <= kInputMax && std::none_of(text.begin(), text.end(), [](char c) {
           return kActive[static_cast<unsigned char>(c)] != 0;
         });
}

bool IsLoneReference(std::string_view text) {
  return text.size() >= 2 && text.size() <= kInputMax && text[0] == '%' &&
         std::all_of(text.begin() + 1, text.end(), [](char c) { return lang::IsLetterOrDigit(c); });
}

}  // namespace

bool LoneReference(std::string_view text) { return IsLoneReference(text); }

Text LoneReferenceValue(const Variable* v) {
  if (!v) return Text();
  if (v->kind == VariableKind::Number) return FormatNumber(v->number);
  Text out(v->text);
  if (out.view().find("\\\\") != std::string_view::npos) CollapseBackslashes(out);
  return out;
}

namespace {

Text SubstituteWork(std::string_view text) {
  // A reference alone is the variable's value, as the scan below reads it.
  if (IsLoneReference(text)) return LoneReferenceValue(FindVariable(text.substr(1)));
  if (Inactive(text)) return Text(text);
  text = text.substr(0, std::min(text.size(), kInputMax));
  if (!text.empty() && text.front() == '"' && text.back() == '"')
    text = text.size() == 1 ? std::string_view() : text.substr(1, text.size() - 2);
  const bool picker = text.find('$') != std::string_view::npos;
  bool names = text.find('{') != std::string_view::npos;
  const bool references = std::any_of(text.begin(), text.end(),
                                      [](char c) { return kActive[static_cast<unsigned char>(c)] & kScanned; });
  Text work;
  std::string_view in = text;
  if (picker || names) {
    work = Text(text);
    if (picker) {
      for (std::string_view key : kPickerKeys) PickerPass(work, key);
      names = work.view().find('{') != std::string_view::npos;  // a pick may hold a built-in name
    }
    if (names) ReplaceBuiltIns(work);
    in = work.view();
    // The earlier steps may have brought in the characters, or taken them out.
    if (in.find_first_of("%@~") == std::string_view::npos) return work;
  } else if (!references) {
    return Text(text);
  }

  Text out;
  std::size_t pos = 0;
  while (pos < in.size()) {
    char c = in[pos];
    if (c == '%')
      ReadVariableReference(in, pos, out);
    else if (c == '~')
      ReadCharacterCode(in, pos, out);
    else if (c != '@' || !EvaluateCall(in, pos, out)) {
      out.push_back(c);
      ++pos;
    }
  }
  if (out.view().find("\\\\") != std::string_view::npos) CollapseBackslashes(out);
  return out;
}

}  // namespace

bool SplitReferences(std::string_view text, SplitText& split) {
  split.parts.clear();
  if (text.size() > kInputMax) return false;
  if (!text.empty() && text.front() == '"' && text.back() == '"')
    text = text.size() == 1 ? std::string_view() : text.substr(1, text.size() - 2);
  // Picker forms and built-in names are not split.
  for (std::string_view key : kPickerKeys)
    if (text.find(key) != std::string_view::npos) return false;
  for (std::string_view name : kBuiltInNames)
    if (text.find(name) != std::string_view::npos) return false;
  split.scanned = text.find_first_of("%@~") != std::string_view::npos;
  std::size_t pos = 0;
  auto plain = [&split](std::string_view t) {
    if (split.parts.empty() || split.parts.back().kind != SplitText::Plain)
      split.parts.push_back({SplitText::Plain, std::string()});
    split.parts.back().text += t;
  };
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '@') return false;  // a call
    if (c == '~') {
      Text code;
      ReadCharacterCode(text, pos, code);
      plain(code.view());
      continue;
    }
    if (c != '%') {
      const std::size_t next = std::min(text.find_first_of("%@~", pos), text.size());
      plain(text.substr(pos, next - pos));
      pos = next;
      continue;
    }
    const std::size_t end = NameEnd(text, pos);
    if (end == pos + 1) {  // a lone or doubled "%" is a "%"
      plain("%");
      pos += end < text.size() && text[end] == '%' ? 2 : 1;
      continue;
    }
    SplitText::Part part{SplitText::Reference, std::string(text.substr(pos + 1, end - pos - 1))};
    pos = end;
    if (pos < text.size() && text[pos] == '(') {
      // A picture or a justification, up to its ")"; a text that is neither
      // leaves it to be read as it stands.
      const std::size_t close = text.find(')', pos);
      if (close == std::string_view::npos) return false;
      part.tail = std::string(text.substr(pos, close + 1 - pos));
      if (part.tail.find('%') != std::string::npos) return false;
      part.plain_tail = part.tail.find_first_of("@~") == std::string::npos;
      pos = close + 1;
    }
    split.parts.push_back(std::move(part));
  }
  return true;
}

bool SubstituteSplit(SplitText& split, Text& out) {
  out.clear();
  for (SplitText::Part& part : split.parts) {
    if (part.kind == SplitText::Plain) {
      out += part.text;
      continue;
    }
    const Variable* v = FindBound(part.text, part.bound);
    if (v && v->kind == VariableKind::Number) {
      // The same number writes the same text.
      std::uint64_t bits;
      std::memcpy(&bits, &v->number, sizeof bits);
      if (!part.written || bits != part.number_bits) {
        part.number_text.clear();
        std::size_t pos = 0;
        AppendValue(v, part.tail, pos, part.number_text);
        part.number_bits = bits;
        part.written = true;
      }
      out += part.number_text.view();
      continue;
    }
    std::size_t pos = 0;
    AppendValue(v, part.tail, pos, out);
    // What the value leaves of the parenthesis is read as it stands.
    if (pos < part.tail.size() && !part.plain_tail) return false;
    out += std::string_view(part.tail).substr(pos);
  }
  if (split.scanned && out.view().find("\\\\") != std::string_view::npos) CollapseBackslashes(out);
  return true;
}

bool SubstitutesToItself(std::string_view text) { return !g_substitution_observer && Inactive(text); }

Text Substitute(std::string_view text) {
  if (!g_substitution_observer) return SubstituteWork(text);
  ++g_substitute.depth;
  Text out = SubstituteWork(text);
  if (--g_substitute.depth == 0) g_substitution_observer(text, out.view());
  return out;
}

void SetSubstitutionObserver(SubstitutionObserver observer) { g_substitution_observer = observer; }

}  // namespace vars
