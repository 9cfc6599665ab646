// Inline functions: "@CPY(", "@MATH(", the eleven others and the extension
// "@HOST(", evaluated
// inside substituted texts with nested calls, quotes and references.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/text.h"

namespace vars {

using platform::Text;

// When a function name (the "@" through the "(", in any case) starts at
// text[pos]: evaluates the call, appends its result to out, moves pos past
// its closing ")" and a number picture that follows, and answers true. A
// call that is never closed appends the rest of the text unchanged. Aborts
// "49" when a numeric argument is not a number. Without a function name
// there, answers false and changes nothing.
bool EvaluateCall(std::string_view text, std::size_t& pos, Text& out);
// Whether a function name (the "@" through the "(", in any case) starts at
// text[pos], as EvaluateCall recognises it.
bool StartsFunctionCall(std::string_view text, std::size_t pos);

}  // namespace vars
