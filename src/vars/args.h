// The arguments of the current line as a handler uses them: substituted,
// as whole numbers, as a jump switch.
#pragma once

#include <cstdint>
#include <string_view>

#include "lang/abort_codes.h"
#include "lang/line.h"
#include "platform/text.h"

namespace vars {

// Word n of the current line after substitution.
platform::Text SubstitutedArg(int n);
// The same as a view: the word where it stands in the current line when
// substitution leaves it as it is, else its substitution kept in scratch.
// Valid until the current line or scratch changes.
std::string_view SubstitutedArgView(int n, platform::Text& scratch);
// Word n after substitution as a whole number; aborts with code when it is
// not one.
std::int32_t IntegerArg(int n, lang::AbortCode code);
// False when word n of the current line, substituted and upper-cased, is
// "N"; true otherwise, also when the line has fewer than n words.
bool WantsJump(int n);

}  // namespace vars
