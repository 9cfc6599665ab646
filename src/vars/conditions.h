// Conditions of "/IF", "/UNTIL" and the inline condition form.
#pragma once

#include <string_view>

namespace vars {

enum class CaseMode { IgnoreCase, AsWritten };

// The condition text with its enclosing parentheses; answers 1 or 0.
int EvaluateCondition(std::string_view condition, CaseMode mode);

}  // namespace vars
