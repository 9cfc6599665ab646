// The expression evaluator (provisional).
#include "vars/evaluator.h"

namespace vars {

EvalResult EvaluateExpression(std::string_view) { return {0, 0}; }

}  // namespace vars
