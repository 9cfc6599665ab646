// Compiled conditions: a condition of two numbers read once for a line that
// tests it again, answered without a text between its operands wherever
// the general evaluation would give the same.
#include "vars/conditions.h"

#include <cstdint>
#include <optional>

#include "lang/chars.h"
#include "lang/words.h"
#include "platform/cp437.h"
#include "vars/substitute.h"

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
  std::optional<ConditionOp> op = FindConditionOperator(platform::UpperCase(op_word).view());
  if (!op || *op > ConditionOp::Le) return false;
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
  switch (static_cast<ConditionOp>(c.op)) {
    case ConditionOp::Eq: return cmp == 0;
    case ConditionOp::Ne: return cmp != 0;
    case ConditionOp::Lt: return cmp < 0;
    case ConditionOp::Gt: return cmp > 0;
    case ConditionOp::Ge: return cmp >= 0;
    case ConditionOp::Le: return cmp <= 0;
    default: return -1;
  }
}

}  // namespace vars
