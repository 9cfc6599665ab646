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
  constexpr std::uint8_t kBelow = 1, kEqual = 2, kAbove = 4;
  switch (*op) {
    case ConditionOp::Eq: out.outcomes = kEqual; break;
    case ConditionOp::Ne: out.outcomes = kBelow | kAbove; break;
    case ConditionOp::Lt: out.outcomes = kBelow; break;
    case ConditionOp::Gt: out.outcomes = kAbove; break;
    case ConditionOp::Ge: out.outcomes = kEqual | kAbove; break;
    default: out.outcomes = kBelow | kEqual; break;  // Le
  }
  return true;
}

}  // namespace vars
