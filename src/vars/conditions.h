// Conditions of "/IF", "/UNTIL" and the inline condition form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vars/store.h"
#include "vars/substitute.h"

namespace vars {

enum class CaseMode { IgnoreCase, AsWritten };

// What a condition's operator word tests.
enum class ConditionOp : std::uint8_t { Eq, Ne, Lt, Gt, Ge, Le, In, Like, NotLike, And, Or };
// The operator of a word (upper-cased), if it is one.
std::optional<ConditionOp> FindConditionOperator(std::string_view word);

// The condition text with its enclosing parentheses; answers 1 or 0.
int EvaluateCondition(std::string_view condition, CaseMode mode);

// A condition read once for a line that tests it again: one comparison
// ("EQ", "NE", "LT", "GT", "GE", "LE" and their signs) between two operands
// that are each a number of up to 15 digits or a plain reference "%NAME".
// Where both answer numbers of the default form's exact whole range, the
// comparison is the general one's without a text between them.
struct NumberOperand {
  std::string name;  // the variable of a reference; empty for a number
  double value = 0;  // the number
  BoundName bound;   // the reference bound to its variable
};
struct CompiledCondition {
  char delimiter = ' ';       // the delimiter the condition was split under
  std::uint8_t outcomes = 0;  // the comparison: its answer when left is below, equal to, above right (bits 0-2)
  NumberOperand left, right;
};
// False when the condition is not of that form under the delimiter (and
// then only EvaluateCondition answers it).
bool CompileCondition(std::string_view condition, char delimiter, CompiledCondition& out);
// The operand's number where substitution and the evaluator would read it
// back unchanged: a whole number the default form writes as its digits
// (with a minus when negative) reads as that number again.
inline bool CompiledOperandValue(NumberOperand& o, double& value) {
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
// EvaluateCondition's answer for the condition compiled, 1 or 0, in either
// case mode; -1 when it cannot be sure (a reference to a missing variable,
// one that holds text or a number the default form writes otherwise, the
// delimiter changed, substitutions watched): the caller asks
// EvaluateCondition.
inline int EvaluateCompiled(CompiledCondition& c, char delimiter) {
  if (delimiter != c.delimiter || SubstitutionWatched()) return -1;
  double l = 0, r = 0;
  if (!CompiledOperandValue(c.left, l) || !CompiledOperandValue(c.right, r)) return -1;
  return (c.outcomes >> (l < r ? 0 : l > r ? 2 : 1)) & 1;
}

}  // namespace vars
