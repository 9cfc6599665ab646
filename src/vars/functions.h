// Inline functions: "@CPY(", "@MATH(" and the eleven others, evaluated
// inside substituted texts with nested calls, quotes and references.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/text.h"

namespace vars {

using platform::Text;

// The length of the function name at text[pos] (the "@" through the "(",
// in any case), or 0 when no function starts there.
std::size_t InlineFunctionAt(std::string_view text, std::size_t pos);
// Evaluates the call that starts at text[pos] and appends its result to out;
// pos moves past its closing ")" and a number picture that follows. A call
// that is never closed appends the rest of the text unchanged. Aborts "49"
// when a numeric argument is not a number.
void EvaluateCall(std::string_view text, std::size_t& pos, Text& out);

}  // namespace vars
