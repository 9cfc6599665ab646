// Inline functions. A call is read character by character after its "(";
// calls nest through an explicit stack of pending calls (the innermost on
// top), so deep nesting never deepens the C++ stack. Commas separate the
// arguments outside quotes, quotes protect commas, parentheses are counted
// (inside quotes too) so that only the matching ")" completes a call, and
// "%" references and "~" codes are read everywhere. Positions of the script
// language (start, position) count from 1; indexes here are 0-based.
#include "vars/functions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "lang/abort.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "vars/dates.h"
#include "vars/evaluator.h"
#include "vars/numbers.h"
#include "vars/substitute.h"

namespace vars {

namespace {

// ORDER FUNCTION: kNames.
// "@HOST(" is an extension of the language, for installers: the host form
// of a DOS name.
enum class InlineFunction : std::uint8_t {
  Cpy,
  Del,
  Ins,
  Len,
  Pos,
  Pad,
  Trim,
  Day,
  Date,
  Time,
  Dtst,
  Tmst,
  Math,
  Host
};
constexpr std::array<std::string_view, 14> kNames = {"@CPY(",  "@DEL(",  "@INS(",  "@LEN(",  "@POS(",
                                                     "@PAD(",  "@TRIM(", "@DAY(",  "@DATE(", "@TIME(",
                                                     "@DTST(", "@TMST(", "@MATH(", "@HOST("};
constexpr std::size_t kLongestName = 6;
constexpr int kArguments = 3;  // arguments a call keeps; later ones are read and dropped

struct PendingCall {
  // Made with its arguments empty, the rest of their storage untouched.
  explicit PendingCall(InlineFunction f) : function(f) {}
  InlineFunction function;            // which function
  int argument = 1;                   // 1 at the start, +1 at each separating comma
  int depth = 0;                      // parentheses open inside the arguments
  std::array<Text, kArguments> args;  // the argument texts read so far
  bool in_quote = false;              // inside a quoted section
  char quote = 0;                     // the quote character that opened it
};

// The pending calls of the texts being substituted. Kept between calls so
// that its storage is reused; each evaluation works above the entries it
// found, so it is safe should a substitution run inside another.
struct InlineCallState {
  std::vector<PendingCall> pending;  // innermost call last
};
InlineCallState g_calls;

// The letters of a name between its "@" and its "(", one byte each, the
// first one highest: two names are the same when their keys and their
// lengths are.
constexpr std::uint32_t NameKey(std::string_view letters) {
  std::uint32_t key = 0;
  for (char c : letters) key = key << 8 | static_cast<std::uint8_t>(c);
  return key;
}
constexpr std::array<std::uint32_t, kNames.size()> kNameKeys = [] {
  std::array<std::uint32_t, kNames.size()> keys{};
  for (std::size_t k = 0; k < kNames.size(); ++k) keys[k] = NameKey(kNames[k].substr(1, kNames[k].size() - 2));
  return keys;
}();

std::optional<InlineFunction> FunctionAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || text[pos] != '@') return std::nullopt;
  // The first "(" within the longest name's reach ends the name.
  const std::size_t limit = std::min(text.size(), pos + kLongestName);
  std::uint32_t key = 0;
  for (std::size_t i = pos + 1; i < limit; ++i) {
    if (text[i] != '(') {
      key = key << 8 | static_cast<std::uint8_t>(platform::UpperChar(text[i]));
      continue;
    }
    const std::size_t len = i - pos + 1;
    for (std::size_t k = 0; k < kNames.size(); ++k)
      if (kNameKeys[k] == key && kNames[k].size() == len) return static_cast<InlineFunction>(k);
    return std::nullopt;
  }
  return std::nullopt;
}

// A numeric argument: the value of the expression, aborting "49" when it is
// not a number.
double Number(const Text& arg) {
  EvalResult r = EvaluateExpression(arg.view());
  if (r.status != 1) lang::Abort(lang::kNotANumber);
  return r.value;
}
// Start, count and position: truncated toward zero, held in 16 bits.
int Position(const Text& arg) {
  return static_cast<int>(std::clamp(std::trunc(Number(arg)), -32768.0, 32767.0));
}

char Side(const Text& arg, char empty) { return arg.empty() ? empty : platform::UpperChar(arg[0]); }

// A length or position of a text (0 to 255) in the picture "@@@": three
// digits, zeros in front.
Text ThreeDigits(std::size_t n) {
  const char digits[3] = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                          static_cast<char>('0' + n % 10)};
  return Text(std::string_view(digits, 3));
}

struct CallResult {
  Text text;          // the result of a text function
  bool is_number;     // a number result, written by FormatNumber or a picture
  double number = 0;  // the number result
};

CallResult Evaluate(const PendingCall& c) {
  const Text& a = c.args[0];
  const std::string_view text = a.view();
  switch (c.function) {
    case InlineFunction::Cpy: {
      int start = std::max(Position(c.args[1]), 1);
      int count = std::max(Position(c.args[2]), 0);
      if (static_cast<std::size_t>(start) > text.size()) return {Text(), false};
      return {Text(text.substr(start - 1, count)), false};
    }
    case InlineFunction::Del: {
      int start = Position(c.args[1]);
      int count = Position(c.args[2]);
      if (count < 1 || start < 1 || static_cast<std::size_t>(start) > text.size()) return {a, false};
      Text out(text.substr(0, start - 1));
      std::size_t after = static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(count);
      if (after < text.size()) out += text.substr(after);
      return {out, false};
    }
    case InlineFunction::Ins: {
      std::size_t at = static_cast<std::size_t>(std::max(Position(c.args[2]), 1)) - 1;
      at = std::min(at, text.size());
      Text out(text.substr(0, at));
      out += c.args[1].view();
      out += text.substr(at);
      return {out, false};
    }
    case InlineFunction::Len: return {ThreeDigits(text.size()), false};
    case InlineFunction::Pos: {
      std::size_t p = c.args[1].empty() ? std::string_view::npos : text.find(c.args[1].view());
      return {ThreeDigits(p == std::string_view::npos ? 0 : p + 1), false};
    }
    case InlineFunction::Pad: {
      auto width = ParsePlainInteger(c.args[1].view());
      if (!width) return {a, false};
      return {Justify(text, *width, Side(c.args[2], 'L')), false};
    }
    case InlineFunction::Trim: {
      std::string_view set = c.args[1].empty() ? std::string_view(" ") : c.args[1].view();
      char side = Side(c.args[2], 'B');
      if (side != 'L' && side != 'R' && side != 'B') return {a, false};
      std::string_view v = text;
      if (side != 'R')
        while (!v.empty() && set.find(v.front()) != std::string_view::npos) v.remove_prefix(1);
      if (side != 'L')
        while (!v.empty() && set.find(v.back()) != std::string_view::npos) v.remove_suffix(1);
      return {Text(v), false};
    }
    case InlineFunction::Host: {
      // The whole host path of the name (drive mapping, case matched where
      // the entries exist, "." and ".." resolved), for a file that another
      // program reads; empty when its drive does not exist, and when the
      // text cannot hold the path: longer than a text, or with a character
      // code page 437 lacks ("?" in its place), it would name another path.
      auto host = platform::HostPath(text);
      const std::string path = host ? platform::Cp437Name(*host) : std::string();
      const bool exact = path.size() <= platform::kTextMax && host && platform::HostName(path) == *host;
      return {exact ? Text(path) : Text(), false};
    }
    case InlineFunction::Day: {
      auto day = ParseDate(text);
      return {day ? WeekdayName(*day) : Text(), false};
    }
    case InlineFunction::Date: return {Text(), true, static_cast<double>(ParseDate(text).value_or(0))};
    case InlineFunction::Time: return {Text(), true, static_cast<double>(ParseTime(text).value_or(0))};
    case InlineFunction::Dtst: {
      double day = std::clamp(std::trunc(Number(a)), -2147483648.0, 2147483647.0);
      return {DateText(static_cast<std::int32_t>(day)), false};
    }
    case InlineFunction::Tmst: {
      // Whole seconds, counted on from midnight (back from it when negative).
      double s = std::fmod(std::trunc(Number(a)), 86400.0);
      return {TimeText(static_cast<std::int32_t>(s)), false};
    }
    case InlineFunction::Math: return {Text(), true, Number(a)};
  }
  return {Text(), false};
}

}  // namespace

bool StartsFunctionCall(std::string_view text, std::size_t pos) { return FunctionAt(text, pos).has_value(); }

namespace {

// The characters the reading of a call's arguments acts on.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view(",\"'()%~@")) t[c] = true;
  return t;
}();

}  // namespace

bool EvaluateCall(std::string_view text, std::size_t& pos, Text& out) {
  const std::optional<InlineFunction> first = FunctionAt(text, pos);
  if (!first) return false;
  std::vector<PendingCall>& pending = g_calls.pending;
  const std::size_t base = pending.size();
  const std::size_t start = pos;
  Text dropped;  // where arguments beyond the third are read to
  auto push = [&](InlineFunction f) {
    pending.emplace_back(f);
    pos += kNames[static_cast<std::size_t>(f)].size();
  };
  push(*first);
  while (pos < text.size()) {
    PendingCall& top = pending.back();
    Text& arg = top.argument <= kArguments ? top.args[top.argument - 1] : dropped;
    const char c = text[pos];
    if (c == ',' && !top.in_quote) {
      if (top.argument <= kArguments) ++top.argument;
      ++pos;
    } else if (c == '"' || c == '\'') {
      if (top.in_quote) {
        if (c == top.quote)
          top.in_quote = false;
        else
          arg.push_back(c);
        ++pos;
      } else if (pos + 1 < text.size() && text[pos + 1] == c) {
        arg.push_back(c);
        pos += 2;
      } else {
        top.in_quote = true;
        top.quote = c;
        ++pos;
      }
    } else if (c == '(') {
      ++top.depth;
      arg.push_back(c);
      ++pos;
    } else if (c == ')' && top.depth > 0) {
      --top.depth;
      arg.push_back(c);
      ++pos;
    } else if (c == ')') {
      ++pos;
      CallResult r = Evaluate(top);
      if (r.is_number) r.text = NumberText(text, pos, r.number);
      pending.pop_back();
      if (pending.size() == base) {
        out += r.text.view();
        return true;
      }
      PendingCall& outer = pending.back();
      (outer.argument <= kArguments ? outer.args[outer.argument - 1] : dropped) += r.text.view();
    } else if (c == '%') {
      ReadVariableReference(text, pos, arg);
    } else if (c == '~') {
      ReadCharacterCode(text, pos, arg);
    } else if (auto f = c == '@' ? FunctionAt(text, pos) : std::nullopt) {
      push(*f);
    } else {
      // This character and the plain ones after it, at once.
      std::size_t end = pos + 1;
      while (end < text.size() && !kSpecial[static_cast<unsigned char>(text[end])]) ++end;
      arg += text.substr(pos, end - pos);
      pos = end;
    }
  }
  // Never closed: the call stays as it was written.
  pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(base), pending.end());
  out += text.substr(start);
  return true;
}

}  // namespace vars
