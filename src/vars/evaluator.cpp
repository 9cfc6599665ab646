// The arithmetic expression evaluator: a shift-reduce parser driven by its
// action and goto tables, over a stack of at most 20 {state, value} entries.
//
// Grammar (rule numbers are those of the action table):
//    1 Expression -> Expression + Term     2 Expression -> Expression - Term
//    3 Expression -> Term                  4 Term -> Term * Factor
//    5 Term -> Term / Factor               6 Term -> Factor
//    7 Factor -> Signed ^ Factor           8 Factor -> Signed
//    9 Signed -> - Operand                10 Signed -> Operand
//   11 Operand -> Primary                 12 Primary -> ( Expression )
//   13 Primary -> Number                  14 Primary -> Function ( Expression )
// The fixed stack is what limits nesting (17 parentheses, nine "^"). A text
// that reads as a date is not evaluated: it answers status 0 and its day
// number. No problem aborts: every one is status 0 with value 0.
#include "vars/evaluator.h"

#include <algorithm>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "lang/chars.h"
#include "platform/cp437.h"
#include "platform/float_chars.h"
#include "platform/text.h"
#include "vars/dates.h"
#include "vars/numbers.h"

namespace vars {

namespace {

constexpr bool kTraceParser = false;  // prints shifts and reductions to stderr
constexpr std::size_t kInputMax = 79;
constexpr std::size_t kStackMax = 20;

// ORDER TOKEN: the columns of the action table.
enum Token : std::uint8_t { kNum, kFunc, kMinus, kOpen, kPlus, kTimes, kDivide, kPower, kClose, kEnd, kOther };
constexpr int kTokenKinds = 11;

enum class Function : std::uint8_t { None, Abs, Atan, Cos, Exp, Ln, Round, Sin, Sqrt, Sqr, Trunc };

struct FunctionName {
  std::string_view name;  // the name as the scanner finds it
  Function function;      // the function it carries
};
// Tested in this order: "SQRT" before "SQR".
constexpr std::array<FunctionName, 10> kFunctions = {{{"ABS", Function::Abs},
                                                      {"ATAN", Function::Atan},
                                                      {"COS", Function::Cos},
                                                      {"EXP", Function::Exp},
                                                      {"LN", Function::Ln},
                                                      {"ROUND", Function::Round},
                                                      {"SIN", Function::Sin},
                                                      {"SQRT", Function::Sqrt},
                                                      {"SQR", Function::Sqr},
                                                      {"TRUNC", Function::Trunc}}};

enum class Act : std::uint8_t { Error, Shift, Reduce, Accept };
struct Action {
  Act act;         // what to do
  std::uint8_t n;  // the state to shift to, or the rule to reduce by
};
constexpr Action E{Act::Error, 0};
constexpr Action A{Act::Accept, 0};
constexpr Action S(int s) { return {Act::Shift, static_cast<std::uint8_t>(s)}; }
constexpr Action R(int r) { return {Act::Reduce, static_cast<std::uint8_t>(r)}; }

using Row = std::array<Action, kTokenKinds>;
constexpr Row kOperandStart = {S(10), S(11), S(5), S(9), E, E, E, E, E, E, E};
constexpr Row kErrors = {E, E, E, E, E, E, E, E, E, E, E};
constexpr Row All(Action a) { return {a, a, a, a, a, a, a, a, a, a, a}; }
// A Term on top: "*" and "/" shift, everything else reduces it.
constexpr Row TermRow(int rule) {
  Row r = All(R(rule));
  r[kTimes] = S(14);
  r[kDivide] = S(15);
  return r;
}
// An Expression inside parentheses: "+" and "-" shift, ")" closes.
constexpr Row InnerExpressionRow(int close_state) {
  Row r = kErrors;
  r[kMinus] = S(13);
  r[kPlus] = S(12);
  r[kClose] = S(close_state);
  return r;
}
constexpr Row SignedRow() {
  Row r = All(R(8));
  r[kPower] = S(16);
  return r;
}

// Columns: Number Function - ( + * / ^ ) End other.
constexpr std::array<Row, 30> kAction = {{
    /* 0 */ kOperandStart,
    /* 1 */ {E, E, S(13), E, S(12), E, E, E, E, A, E},
    /* 2 */ TermRow(3),
    /* 3 */ All(R(6)),
    /* 4 */ SignedRow(),
    /* 5 */ {S(10), S(11), E, S(9), E, E, E, E, E, E, E},
    /* 6 */ All(R(10)),
    /* 7 */ kErrors,
    /* 8 */ All(R(11)),
    /* 9 */ kOperandStart,
    /* 10 */ All(R(13)),
    /* 11 */ {E, E, E, S(20), E, E, E, E, E, E, E},
    /* 12 */ kOperandStart,
    /* 13 */ kOperandStart,
    /* 14 */ kOperandStart,
    /* 15 */ kOperandStart,
    /* 16 */ kOperandStart,
    /* 17 */ All(R(9)),
    /* 18 */ kErrors,
    /* 19 */ InnerExpressionRow(27),
    /* 20 */ kOperandStart,
    /* 21 */ TermRow(1),
    /* 22 */ TermRow(2),
    /* 23 */ All(R(4)),
    /* 24 */ All(R(5)),
    /* 25 */ All(R(7)),
    /* 26 */ kErrors,
    /* 27 */ All(R(12)),
    /* 28 */ InnerExpressionRow(29),
    /* 29 */ All(R(14)),
}};

// ORDER SYMBOL: the left sides of the rules, the rows of the goto table.
enum Symbol : std::uint8_t { kExpression, kTerm, kFactor, kSigned, kOperand, kPrimary };

struct Rule {
  Symbol left;        // the left side
  std::uint8_t pops;  // the length of the right side
};
constexpr std::array<Rule, 15> kRules = {{{kExpression, 0},  // unused: rules count from 1
                                          {kExpression, 3},
                                          {kExpression, 3},
                                          {kExpression, 1},
                                          {kTerm, 3},
                                          {kTerm, 3},
                                          {kTerm, 1},
                                          {kFactor, 3},
                                          {kFactor, 1},
                                          {kSigned, 2},
                                          {kSigned, 1},
                                          {kOperand, 1},
                                          {kPrimary, 3},
                                          {kPrimary, 1},
                                          {kPrimary, 4}}};

// The state after a reduction to a symbol, by the state left on top; 0 for
// pairs that do not occur.
using GotoRow = std::array<std::uint8_t, 30>;
constexpr GotoRow MakeGoto(std::initializer_list<std::pair<int, int>> pairs) {
  GotoRow r{};
  for (auto [from, to] : pairs) r[from] = static_cast<std::uint8_t>(to);
  return r;
}
constexpr std::array<GotoRow, 6> kGoto = {{
    MakeGoto({{0, 1}, {9, 19}, {20, 28}}),
    MakeGoto({{0, 2}, {9, 2}, {20, 2}, {12, 21}, {13, 22}}),
    MakeGoto({{0, 3}, {9, 3}, {12, 3}, {13, 3}, {20, 3}, {14, 23}, {15, 24}, {16, 25}}),
    MakeGoto({{0, 4}, {9, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 4}, {20, 4}}),
    MakeGoto({{0, 6}, {9, 6}, {12, 6}, {13, 6}, {14, 6}, {15, 6}, {16, 6}, {20, 6}, {5, 17}}),
    MakeGoto({{0, 8}, {5, 8}, {9, 8}, {12, 8}, {13, 8}, {14, 8}, {15, 8}, {16, 8}, {20, 8}}),
}};

struct StackEntry {
  std::uint8_t state;  // parser state 0-29
  double value;        // the number the entry carries
  Function function;   // the name a Function token carries
};

struct Parse {
  std::string_view input;                   // the rest of the upper-cased text
  std::array<StackEntry, kStackMax> stack;  // entries 0 .. depth-1
  std::size_t depth = 0;                    // entries in use
  bool syntax_error = false;                // an unexpected or bad token, or a full stack
  bool math_error = false;                  // a value the number type cannot hold, or 1/0 and the like
};

using lang::IsDigit;

struct Scanned {
  Token token;                         // the kind of token
  double value = 0;                    // the value of a Number
  Function function = Function::None;  // the name of a Function
};

Scanned ReadNumber(Parse& p) {
  std::string_view in = p.input;
  std::size_t i = 0;
  bool point = false;
  while (i < in.size() && (IsDigit(in[i]) || (in[i] == '.' && !point))) {
    if (in[i] == '.') point = true;
    ++i;
  }
  if (i == 1 && in[0] == '.') {
    p.input.remove_prefix(1);
    return {kOther};
  }
  if (i < in.size() && in[i] == 'E') {
    ++i;
    if (i < in.size() && (in[i] == '+' || in[i] == '-')) ++i;
    for (int k = 0; k < 3 && i < in.size() && IsDigit(in[i]); ++k) ++i;
  }
  // A leading "." reads as "0.": from_chars takes that form too.
  std::string_view literal = in.substr(0, i);
  p.input.remove_prefix(i);
  // Up to 15 digits alone are a whole number the type holds exactly.
  if (!point && literal.size() <= 15 && std::all_of(literal.begin(), literal.end(), IsDigit)) {
    std::int64_t whole = 0;
    for (char c : literal) whole = whole * 10 + (c - '0');
    return {kNum, static_cast<double>(whole)};
  }
  double v = 0;
  auto r = platform::DoubleFromChars(literal.data(), literal.data() + literal.size(), v);
  if (r.ec != std::errc() || r.ptr != literal.data() + literal.size() || !std::isfinite(v)) {
    p.math_error = true;
    v = 0;
  }
  return {kNum, v};
}

Scanned NextToken(Parse& p) {
  while (!p.input.empty() && p.input.front() == ' ') p.input.remove_prefix(1);
  if (p.input.empty()) return {kEnd};
  char c = p.input.front();
  if (IsDigit(c) || c == '.') return ReadNumber(p);
  if (c >= 'A' && c <= 'Z') {
    for (const FunctionName& f : kFunctions)
      if (p.input.starts_with(f.name)) {
        p.input.remove_prefix(f.name.size());
        return {kFunc, 0, f.function};
      }
    p.input.remove_prefix(1);
    return {kOther};
  }
  p.input.remove_prefix(1);
  switch (c) {
    case '+': return {kPlus};
    case '-': return {kMinus};
    case '*': return {kTimes};
    case '/': return {kDivide};
    case '^': return {kPower};
    case '(': return {kOpen};
    case ')': return {kClose};
    default: return {kOther};  // ":" is a token of its own, but never valid
  }
}

double ApplyFunction(bool& error, Function f, double x) {
  switch (f) {
    case Function::Abs: return std::fabs(x);
    case Function::Atan: return std::atan(x);
    case Function::Cos: return std::cos(x);
    case Function::Sin: return std::sin(x);
    case Function::Exp:
      if (x < -88 || x > 88) break;
      return std::exp(x);
    case Function::Ln:
      if (x <= 0) break;
      return std::log(x);
    case Function::Round:
      if (x < -1e9 || x > 1e9) break;
      return std::round(x);
    case Function::Trunc:
      if (x < -1e9 || x > 1e9) break;
      return std::trunc(x);
    case Function::Sqrt:
      if (x < 0) break;
      return std::sqrt(x);
    case Function::Sqr:
      if (x < -1e18 || x > 1e18) break;
      return x * x;
    case Function::None: break;
  }
  error = true;
  return 0;
}

// The value of rule r: of a and b, the values of the first and the last
// symbol of its right side; for rules 9 and 14, of the value b inside
// ("-" b, f(b)). A value the number type cannot hold, 1/0 and the like set
// error and answer 0.
[[gnu::always_inline]] inline double Combine(bool& error, int r, double a, double b,
                                             Function f = Function::None) {
  double v = 0;
  switch (r) {
    case 1: v = a + b; break;
    case 2: v = a - b; break;
    case 4: v = a * b; break;
    case 5:
      if (b == 0) {
        error = true;
        return 0;
      }
      v = a / b;
      break;
    case 7: {
      double t = a > 0 ? std::log(a) * b : 0;
      if (a <= 0 || !(t >= -88 && t <= 88)) {
        error = true;
        return 0;
      }
      v = std::exp(t);
      break;
    }
    case 9: v = -b; break;
    case 14: v = ApplyFunction(error, f, b); break;
    default: v = a; break;  // the rules with one symbol on the right, and "(" Expression ")"
  }
  if (!std::isfinite(v)) {
    error = true;
    return 0;
  }
  return v;
}

// The value of rule r over its right side rhs[0 .. pops-1].
double RuleValue(Parse& p, int r, const StackEntry* rhs) {
  switch (r) {
    case 9: return Combine(p.math_error, r, 0, rhs[1].value);
    case 12: return Combine(p.math_error, r, rhs[1].value, 0);
    case 14: return Combine(p.math_error, r, 0, rhs[2].value, rhs[0].function);
    default: return Combine(p.math_error, r, rhs[0].value, rhs[kRules[r].pops - 1].value);
  }
}

bool Push(Parse& p, StackEntry e) {
  if (p.depth == kStackMax) {
    p.syntax_error = true;
    return false;
  }
  p.stack[p.depth++] = e;
  return true;
}

// The shift-reduce loop over the tokens next() gives, from the first one;
// record(0, token) is told of each shift, record(rule, token) of each
// reduction.
template <class Next, class Record>
EvalResult Run(Parse& p, Next next, Record record) {
  Push(p, {0, 0, Function::None});
  Scanned tok = next();
  for (;;) {
    const StackEntry& top = p.stack[p.depth - 1];
    Action a = kAction[top.state][tok.token];
    if (a.act == Act::Accept) break;
    if (a.act == Act::Error) {
      p.syntax_error = true;
      break;
    }
    if (a.act == Act::Shift) {
      if constexpr (kTraceParser) std::fprintf(stderr, "shift %d\n", a.n);
      if (!Push(p, {a.n, tok.value, tok.function})) break;
      record(0, tok);
      tok = next();
      continue;
    }
    const Rule& rule = kRules[a.n];
    record(a.n, tok);
    p.depth -= rule.pops;
    double v = RuleValue(p, a.n, &p.stack[p.depth]);
    std::uint8_t next_state = kGoto[rule.left][p.stack[p.depth - 1].state];
    if constexpr (kTraceParser) std::fprintf(stderr, "reduce %d -> state %d\n", a.n, next_state);
    Push(p, {next_state, v, Function::None});
  }
  if (p.syntax_error || p.math_error) return {0, 0};
  return {p.stack[p.depth - 1].value, 1};
}

}  // namespace

EvalResult EvaluateExpression(std::string_view text) {
  // A run of up to 15 digits alone is no date and no sum: its value, exact.
  if (!text.empty() && text.size() <= 15 &&
      std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); })) {
    std::int64_t v = 0;
    for (char c : text) v = v * 10 + (c - '0');
    return {static_cast<double>(v), 1};
  }
  Text upper = platform::UpperCase(text.substr(0, std::min(text.size(), kInputMax)));
  if (auto day = ParseDate(upper.view())) return {static_cast<double>(*day), 0};

  Parse p;
  p.input = upper.view();
  return Run(
      p, [&p] { return NextToken(p); }, [](int, const Scanned&) {});
}

namespace {

constexpr std::size_t kWrittenMax = 254;  // the characters of a word substitution reads
constexpr std::size_t kDateLength = 21;   // the characters of a text a date is read from
// References a text the evaluator reads whole can hold: each one a character
// at least, an operator between two.
constexpr std::size_t kReferencesMax = kInputMax / 2 + 1;
// The characters of a default number text that reads as a number: a sign
// and 15 significant digits with their point.
constexpr std::size_t kValueCharsMax = 17;
// The digits of a whole number a text variable may hold for the fast form.
constexpr std::size_t kDigitsMax = 15;
// A step's rule plus this: the rule combines the value on top with the
// step's own value (a value pushed and combined at once).
constexpr std::uint8_t kWithOperand = 16;

// Outside references: what scans the same alone as within the whole text.
bool Plain(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view(" .+-*/^()").find(c) != std::string_view::npos;
}
// A value's text ends a token before it and starts none after it.
bool MayPrecede(char c) { return std::string_view(" +-*/^(").find(c) != std::string_view::npos; }
bool MayFollow(char c) { return std::string_view(" +-*/^)").find(c) != std::string_view::npos; }
// None of the three belongs to a date's fields.
bool NoDate(char c) { return c == '+' || c == '*' || c == '^'; }

// A token of the text, or a reference's place.
struct Piece {
  Scanned token;
  std::uint16_t reference;  // kNoReference for a token of the text
};

// The tokens of a text between references, appended; false on a number the
// scanner cannot read (the whole text would read as no number).
bool ScanPiece(std::string_view piece, std::vector<Piece>& tokens) {
  Text upper = platform::UpperCase(piece);
  Parse p;
  p.input = upper.view();
  for (Scanned t = NextToken(p); t.token != kEnd; t = NextToken(p)) {
    if (p.math_error) return false;
    tokens.push_back({t, kNoReference});
  }
  return true;
}

// Digits of a whole number from 0 to 10^15 exclusive.
int DigitCount(double a) {
  static constexpr double kPowers[] = {1e1, 1e2, 1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  int n = 1;
  for (double p : kPowers) {
    if (a < p) break;
    ++n;
  }
  return n;
}

// The rules whose value is that of their one symbol: no step.
bool Passes(int rule) { return kRules[rule].pops == 1; }

}  // namespace

bool CompileExpression(std::string_view w, CompiledExpression& e) {
  e = {};
  if (w.size() > kWrittenMax) return false;
  std::vector<Piece> tokens;
  bool guarded = false;
  std::size_t start = 0, pos = 0;
  while (pos < w.size()) {
    const char c = w[pos];
    if (c != '%') {
      if (!Plain(c)) return false;
      // An exponent whose digits a value's digits would continue.
      if ((c == 'E' || c == 'e') && pos > start && (IsDigit(w[pos - 1]) || w[pos - 1] == '.')) return false;
      if (NoDate(c) && !guarded) {
        guarded = true;
        e.guard_text = static_cast<std::uint16_t>(e.text_length + pos - start);
        e.guard_references = static_cast<std::uint16_t>(e.references.size());
      }
      ++pos;
      continue;
    }
    std::size_t end = pos + 1;
    while (end < w.size() && lang::IsLetterOrDigit(w[end])) ++end;
    if (end == pos + 1) return false;
    if (pos > start ? !MayPrecede(w[pos - 1]) : !e.references.empty()) return false;
    if (end < w.size() && !MayFollow(w[end])) return false;
    if (!ScanPiece(w.substr(start, pos - start), tokens)) return false;
    e.text_length = static_cast<std::uint16_t>(e.text_length + pos - start);
    tokens.push_back({{kNum, 1}, static_cast<std::uint16_t>(e.references.size())});
    e.references.emplace_back().name = w.substr(pos + 1, end - pos - 1);
    pos = start = end;
  }
  if (!guarded || !ScanPiece(w.substr(start), tokens)) return false;
  e.text_length = static_cast<std::uint16_t>(e.text_length + pos - start);
  tokens.push_back({{kEnd}, kNoReference});

  if (e.references.size() > kReferencesMax) return false;

  // The parse depends on the kinds of the tokens alone, the same for every
  // value of the references: kept as the values pushed and the rules that
  // combine them (a function's name goes with its rule).
  Parse p;
  std::size_t next = 0;
  std::vector<Function> functions;  // of the calls open
  Run(
      p, [&] { return tokens[next++].token; },
      [&](int rule, const Scanned& t) {
        if (rule == 0 && t.token == kFunc) {
          functions.push_back(t.function);
        } else if (rule == 0 && t.token == kNum) {
          const Piece& shifted = tokens[next - 1];
          if (shifted.reference != kNoReference)
            e.references[shifted.reference].after_minus =
                kAction[p.stack[p.depth - 2].state][kMinus].act != Act::Shift;
          e.steps.push_back({0, 0, shifted.reference, t.value});
        } else if (rule == 14) {
          e.steps.push_back({14, static_cast<std::uint8_t>(functions.back()), kNoReference, 0});
          functions.pop_back();
        } else if (rule != 0 && rule != 12 && !Passes(rule)) {
          e.steps.push_back({static_cast<std::uint8_t>(rule), 0, kNoReference, 0});
        }
      });
  if (p.syntax_error) return false;
  // A value pushed and combined at once with the one below it: one step,
  // the rule with the value as its right operand.
  std::vector<ExpressionStep> fused;
  for (const ExpressionStep& s : e.steps) {
    const bool binary = s.rule == 1 || s.rule == 2 || s.rule == 4 || s.rule == 5 || s.rule == 7;
    if (binary && !fused.empty() && fused.back().rule == 0) {
      fused.back().rule = static_cast<std::uint8_t>(s.rule + kWithOperand);
      continue;
    }
    fused.push_back(s);
  }
  e.steps = std::move(fused);
  return true;
}

namespace {

// What the substituted text reads of a reference that holds x: the number
// and the characters of x's default text; false when that text reads as
// no number token after an optional "-". A whole number of the default
// form's range is its digits; any other value's text is made and read as
// the evaluator reads it, and kept for the next run with the same value.
bool ReadBack(ExpressionReference& r, double x, double& value, std::size_t& chars, bool count) {
  // Within the range the cast to a whole number is exact, and gives x back
  // only for a whole x.
  if (x > -1e14 && x < 1e15 && static_cast<double>(static_cast<std::int64_t>(x)) == x) {
    value = x;
    if (count) chars = x < 0 ? 1 + DigitCount(-x) : DigitCount(x);
    return true;
  }
  if (!(x == r.last)) {
    r.last = x;
    r.last_chars = 0;
    const Text t = FormatNumber(x);
    std::string_view digits = t.view();
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    const std::size_t points = static_cast<std::size_t>(std::count(digits.begin(), digits.end(), '.'));
    const bool plain = std::all_of(digits.begin(), digits.end(), [](char c) { return IsDigit(c) || c == '.'; });
    double m = 0;
    if (!plain || points > 1 || digits.size() == points || t.size() > kValueCharsMax) return false;
    const auto read = platform::DoubleFromChars(digits.data(), digits.data() + digits.size(), m);
    if (read.ec != std::errc() || read.ptr != digits.data() + digits.size() || !std::isfinite(m)) return false;
    r.last_read = negative ? -m : m;
    r.last_chars = static_cast<std::uint8_t>(t.size());
  }
  if (r.last_chars == 0) return false;
  value = r.last_read;
  chars = r.last_chars;
  return true;
}

}  // namespace

std::optional<EvalResult> EvaluateCompiled(CompiledExpression& e) {
  // The values, and the length of the substituted text and where its first
  // "+", "*" or "^" stands; the characters are counted only where values of
  // the longest text could make the text too long or that character too late.
  const bool count = e.text_length + kValueCharsMax * e.references.size() > kInputMax ||
                     e.guard_text + kValueCharsMax * e.guard_references >= kDateLength;
  std::array<double, kReferencesMax> values;
  std::size_t length = e.text_length, guard = e.guard_text;
  for (std::size_t k = 0; k < e.references.size(); ++k) {
    ExpressionReference& r = e.references[k];
    const Variable* v = FindBound(r.name, r.bound);
    if (!v) return std::nullopt;
    std::size_t chars = 0;
    if (v->kind == VariableKind::Number) {
      // -0 is written as 0.
      if (!ReadBack(r, v->number + 0.0, values[k], chars, count)) return std::nullopt;
    } else {
      // A text that is the digits of a whole number (a field read from a
      // file) substitutes as the number would.
      const std::string& t = v->text;
      std::int64_t n = 0;
      if (t.empty() || t.size() > kDigitsMax || (t[0] == '0' && t.size() > 1) ||
          std::from_chars(t.data(), t.data() + t.size(), n).ptr != t.data() + t.size() || t[0] == '-')
        return std::nullopt;
      values[k] = static_cast<double>(n);
      chars = t.size();
    }
    // The "-" of a negative value right after a "-" that negates it reads as no number.
    if (values[k] < 0 && r.after_minus) return std::nullopt;
    if (!count) continue;
    length += chars;
    if (k < e.guard_references) guard += chars;
    if (length > kInputMax) return std::nullopt;
  }
  if (guard >= kDateLength) return std::nullopt;

  // The values alone on the stack: the parse held each with its symbols.
  std::array<double, kStackMax> stack;
  std::size_t depth = 0;
  bool error = false;
  // Each rule's case combines with the rule known, as the parse would.
  auto pair = [&](int rule) {
    --depth;
    stack[depth - 1] = Combine(error, rule, stack[depth - 1], stack[depth]);
  };
  for (const ExpressionStep& s : e.steps) {
    const double operand = s.reference == kNoReference ? s.value : values[s.reference];
    auto with = [&](int rule) { stack[depth - 1] = Combine(error, rule, stack[depth - 1], operand); };
    switch (s.rule) {
      case 0: stack[depth++] = operand; continue;
      case 1: pair(1); break;
      case 2: pair(2); break;
      case 4: pair(4); break;
      case 5: pair(5); break;
      case 7: pair(7); break;
      case 1 + kWithOperand: with(1); break;
      case 2 + kWithOperand: with(2); break;
      case 4 + kWithOperand: with(4); break;
      case 5 + kWithOperand: with(5); break;
      case 7 + kWithOperand: with(7); break;
      case 9: stack[depth - 1] = Combine(error, 9, 0, stack[depth - 1]); break;
      default:
        stack[depth - 1] = Combine(error, 14, 0, stack[depth - 1], static_cast<Function>(s.function));
        break;
    }
    if (error) return EvalResult{0, 0};
  }
  return EvalResult{stack[0], 1};
}

}  // namespace vars
