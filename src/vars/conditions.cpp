// Conditions: one operator between two operands, or "AND" / "OR" between two
// parenthesised conditions. The words of a condition are split with the
// delimiter in force. Operands are substituted, and upper-cased in
// ignore-case mode; two operands that both read as numbers compare as
// numbers, everything else compares as text by character codes.
#include "vars/conditions.h"

#include <array>
#include <optional>

#include "lang/abort.h"
#include "lang/chars.h"
#include "lang/line.h"
#include "platform/cp437.h"
#include "vars/evaluator.h"
#include "vars/substitute.h"
#include "vars/templates.h"

namespace vars {

namespace {

using Op = ConditionOp;

struct OperatorWord {
  std::string_view word;  // the operator as a condition writes it, upper-cased
  Op op;                  // what it tests
};
constexpr std::array<OperatorWord, 21> kOperators = {{
    {"EQ", Op::Eq},   {"=", Op::Eq},      {"==", Op::Eq},      {"NE", Op::Ne},           {"<>", Op::Ne},
    {"!=", Op::Ne},   {"LT", Op::Lt},     {"<", Op::Lt},       {"GT", Op::Gt},           {">", Op::Gt},
    {"GE", Op::Ge},   {">=", Op::Ge},     {"LE", Op::Le},      {"<=", Op::Le},           {"IN", Op::In},
    {"LK", Op::Like}, {"LIKE", Op::Like}, {"NL", Op::NotLike}, {"NOTLIKE", Op::NotLike}, {"AND", Op::And},
    {"OR", Op::Or},
}};

}  // namespace

std::optional<ConditionOp> FindConditionOperator(std::string_view word) {
  for (const OperatorWord& o : kOperators)
    if (o.word == word) return o.op;
  return std::nullopt;
}

namespace {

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
  std::string_view inner =
      condition.size() >= 2 ? condition.substr(1, condition.size() - 2) : std::string_view();
  const lang::Words words = SplitCondition(inner, lang::Delimiter());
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
  std::optional<Op> op = FindConditionOperator(op_word.view());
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
