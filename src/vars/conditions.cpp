// Conditions: one operator between two operands, or "AND" / "OR" between two
// parenthesised conditions. The words of a condition are split with the
// delimiter in force. Operands are substituted, and upper-cased in
// ignore-case mode; two operands that both read as numbers compare as
// numbers, everything else compares as text by character codes.
#include "vars/conditions.h"

#include <array>
#include <optional>

#include "engine/args.h"
#include "lang/chars.h"
#include "lang/abort.h"
#include "platform/cp437.h"
#include "vars/evaluator.h"
#include "vars/substitute.h"
#include "vars/templates.h"

namespace vars {

namespace {

enum class Op { Eq, Ne, Lt, Gt, Ge, Le, In, Like, NotLike, And, Or };

struct OperatorWord {
  std::string_view word;  // the operator as a condition writes it, upper-cased
  Op op;                  // what it tests
};
constexpr std::array<OperatorWord, 21> kOperators = {{
    {"EQ", Op::Eq},   {"=", Op::Eq},      {"==", Op::Eq},      {"NE", Op::Ne},        {"<>", Op::Ne},
    {"!=", Op::Ne},   {"LT", Op::Lt},     {"<", Op::Lt},       {"GT", Op::Gt},        {">", Op::Gt},
    {"GE", Op::Ge},   {">=", Op::Ge},     {"LE", Op::Le},      {"<=", Op::Le},        {"IN", Op::In},
    {"LK", Op::Like}, {"LIKE", Op::Like}, {"NL", Op::NotLike}, {"NOTLIKE", Op::NotLike}, {"AND", Op::And},
    {"OR", Op::Or},
}};

std::optional<Op> FindOperator(std::string_view word) {
  for (const OperatorWord& o : kOperators)
    if (o.word == word) return o.op;
  return std::nullopt;
}

bool IsParenthesised(const Text& word) { return word.size() >= 2 && word.front() == '(' && word.back() == ')'; }

// -1, 0 or 1 as left is below, equal to or above right.
int Compare(const Text& left, const Text& right) {
  EvalResult l = EvaluateExpression(left.view());
  if (l.status == 1) {
    EvalResult r = EvaluateExpression(right.view());
    if (r.status == 1) return l.value < r.value ? -1 : l.value > r.value ? 1 : 0;
  }
  int c = left.view().compare(right.view());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The last condition split, with the delimiter it was split under: a loop
// tests the same condition each time round.
struct ConditionState {
  bool known = false;
  char delimiter = 0;
  Text inner;
  lang::Words words;
};

ConditionState g_condition;

lang::Words SplitCondition(std::string_view inner, char delimiter) {
  ConditionState& c = g_condition;
  if (!c.known || c.delimiter != delimiter || c.inner.view() != inner) {
    c.words = lang::SplitWords(inner, delimiter);
    c.inner = Text(inner);  // a longer text never matches its cut copy: it is split each time
    c.delimiter = delimiter;
    c.known = true;
  }
  return c.words;
}

}  // namespace

int EvaluateCondition(std::string_view condition, CaseMode mode) {
  std::string_view inner = condition.size() >= 2 ? condition.substr(1, condition.size() - 2) : std::string_view();
  const lang::Words words = SplitCondition(inner, engine::Delimiter());
  auto word = [&](int n) { return lang::WordOf(inner, words, n); };
  // Word n where it stands in the condition; a copy in spare only for a
  // word that was not kept.
  Text spare;
  auto word_view = [&](int n) -> std::string_view {
    if (n >= 1 && n <= words.kept) return inner.substr(words.spans[n - 1].start, words.spans[n - 1].size);
    spare = word(n);
    return spare.view();
  };
  Text op_word = platform::UpperCase(Substitute(word_view(2)).view());
  std::optional<Op> op = FindOperator(op_word.view());
  if (op == Op::And || op == Op::Or) {
    Text left = word(1);
    if (!IsParenthesised(left)) lang::Abort(lang::kNoSuchOperator);
    int l = EvaluateCondition(left.view(), mode);
    if (op == Op::Or && l == 1) return 1;
    if (op == Op::And && l == 0) return 0;
    Text right = word(3);
    if (!IsParenthesised(right)) lang::Abort(lang::kNoSuchOperator);
    return EvaluateCondition(right.view(), mode);
  }
  Text left = Substitute(word_view(1));
  Text right = Substitute(word_view(3));
  if (!op) lang::Abort(lang::kNoSuchOperator);
  if (mode == CaseMode::IgnoreCase) {
    platform::UpperCaseInPlace(left);
    platform::UpperCaseInPlace(right);
  }
  bool holds = false;
  switch (*op) {
    case Op::Eq: holds = Compare(left, right) == 0; break;
    case Op::Ne: holds = Compare(left, right) != 0; break;
    case Op::Lt: holds = Compare(left, right) < 0; break;
    case Op::Gt: holds = Compare(left, right) > 0; break;
    case Op::Ge: holds = Compare(left, right) >= 0; break;
    case Op::Le: holds = Compare(left, right) <= 0; break;
    case Op::In: holds = !left.empty() && right.view().find(left.view()) != std::string_view::npos; break;
    case Op::Like: holds = MatchTemplate(left.view(), right.view()); break;
    case Op::NotLike: holds = !MatchTemplate(left.view(), right.view()); break;
    case Op::And:
    case Op::Or: break;
  }
  return holds ? 1 : 0;
}

}  // namespace vars

namespace vars {

namespace {

// A word substitution leaves as it stands, of up to 15 digits: it reads as
// a number without the parser, exactly.
bool ReadDigits(std::string_view word, double& value) {
  if (word.empty() || word.size() > 15) return false;
  std::int64_t v = 0;
  for (char c : word) {
    if (!lang::IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  value = static_cast<double>(v);
  return true;
}

// A number of digits, or "%" and a name of letters and digits with nothing
// after it: a reference substitution replaces by the variable's value alone.
bool CompileOperand(std::string_view word, NumberOperand& out) {
  out = NumberOperand{};
  if (ReadDigits(word, out.value)) return true;
  if (word.size() < 2 || word[0] != '%') return false;
  for (char c : word.substr(1))
    if (!lang::IsLetterOrDigit(c)) return false;
  out.name = std::string(word.substr(1));
  return true;
}

// The operand's number where substitution and the evaluator would read it
// back unchanged: a whole number the default form writes as its digits
// (with a minus when negative) reads as that number again.
bool OperandValue(NumberOperand& o, double& value) {
  if (o.name.empty()) {
    value = o.value;
    return true;
  }
  const Variable* v = FindBound(o.name, o.bound);
  if (!v || v->kind != VariableKind::Number) return false;
  const double x = v->number;
  // Within the range the cast to a whole number is exact, and gives x back
  // only for a whole x.
  if (!(x > -1e14 && x < 1e15) || static_cast<double>(static_cast<std::int64_t>(x)) != x) return false;
  value = x;
  return true;
}

}  // namespace

bool CompileCondition(std::string_view condition, char delimiter, CompiledCondition& out) {
  if (condition.size() < 2) return false;
  const std::string_view inner = condition.substr(1, condition.size() - 2);
  const lang::Words words = lang::SplitWords(inner, delimiter);
  if (words.count < 3 || words.kept < 3) return false;
  auto word = [&](int n) { return inner.substr(words.spans[n - 1].start, words.spans[n - 1].size); };
  const std::string_view op_word = word(2);
  if (!SubstitutesToItself(op_word)) return false;
  std::optional<Op> op = FindOperator(platform::UpperCase(op_word).view());
  if (!op || *op > Op::Le) return false;
  if (!CompileOperand(word(1), out.left) || !CompileOperand(word(3), out.right)) return false;
  out.delimiter = delimiter;
  out.op = static_cast<std::uint8_t>(*op);
  return true;
}

int EvaluateCompiled(CompiledCondition& c, char delimiter) {
  if (delimiter != c.delimiter || SubstitutionWatched()) return -1;
  double l = 0, r = 0;
  if (!OperandValue(c.left, l) || !OperandValue(c.right, r)) return -1;
  const int cmp = l < r ? -1 : l > r ? 1 : 0;
  switch (static_cast<Op>(c.op)) {
    case Op::Eq: return cmp == 0;
    case Op::Ne: return cmp != 0;
    case Op::Lt: return cmp < 0;
    case Op::Gt: return cmp > 0;
    case Op::Ge: return cmp >= 0;
    case Op::Le: return cmp <= 0;
    default: return -1;
  }
}

}  // namespace vars
