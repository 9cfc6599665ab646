// The arithmetic expression evaluator: a table-driven shift-reduce parser.
#pragma once

#include <string_view>

namespace vars {

struct EvalResult {
  double value;  // the result; 0 on failure; the day number for a date
  int status;    // 1 when the text is a number, 0 otherwise
};

EvalResult EvaluateExpression(std::string_view text);

}  // namespace vars
