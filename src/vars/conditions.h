// Conditions of "/IF", "/UNTIL" and the inline condition form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vars/store.h"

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
  char delimiter = ' ';  // the delimiter the condition was split under
  std::uint8_t op = 0;   // the comparison
  NumberOperand left, right;
};
// False when the condition is not of that form under the delimiter (and
// then only EvaluateCondition answers it).
bool CompileCondition(std::string_view condition, char delimiter, CompiledCondition& out);
// EvaluateCondition's answer for the condition compiled, 1 or 0, in either
// case mode; -1 when it cannot be sure (a reference to a missing variable,
// one that holds text or a number the default form writes otherwise, the
// delimiter changed, substitutions watched): the caller asks
// EvaluateCondition.
int EvaluateCompiled(CompiledCondition& c, char delimiter);

}  // namespace vars
