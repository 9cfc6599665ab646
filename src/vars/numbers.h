// Number text: how numbers are written as text and whole numbers read.
//
// Every place that turns a number into text goes through FormatNumber or
// FormatNumberPicture; every place that reads a plain whole number from
// text goes through ParsePlainInteger (ParseByteCount for counts of bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace vars {

using platform::Text;

// The default number text: 2.5, 3, -0.25, 0.3333333333, or the overflow form.
Text FormatNumber(double value);
// The number written into the field of a picture such as "@@" or "###.##".
Text FormatNumberPicture(std::string_view picture, double value);
// An optional sign and decimal digits, or "$" and hex digits, blanks around
// ignored, within the 32-bit signed range; nothing else is a number.
std::optional<std::int32_t> ParsePlainInteger(std::string_view s);

// The largest whole number a number holds exactly: 2^53.
constexpr std::int64_t kLargestExactWhole = 9007199254740992LL;
// The same forms as ParsePlainInteger for counts of bytes (free space, file
// sizes), which today pass 2^31: any whole number of at most 2^53 either way.
std::optional<std::int64_t> ParseByteCount(std::string_view s);

}  // namespace vars
