// Dates and times as scripts write them, shared by the expression evaluator,
// the inline functions and the built-in names of substitution.
//
// A date is three fields, month day year (the month as a number or an
// English month name); a day number counts days from 01/01/1901, which is
// day 0, earlier dates being negative. A time is hours, minutes and
// optionally seconds; times of day are seconds since midnight.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace vars {

using platform::Text;

// The day number of a date text, read from its first 21 characters.
std::optional<std::int32_t> ParseDate(std::string_view text);
// The seconds since midnight of a time text, read from its first 11
// characters; a "p" or "P" among the separators makes an hour below 12 PM.
std::optional<std::int32_t> ParseTime(std::string_view text);

// The day number of a Gregorian date.
std::int32_t DayNumber(int year, int month, int day);
// "MM/DD/YY" of a day number (year of the century).
Text DateText(std::int32_t day_number);
// "H:MM:SS" of a second of the day, hours without a leading zero.
Text TimeText(std::int32_t seconds);
// "Sun", "Mon", "Tue", "Wed", "Thr", "Fri" or "Sat".
Text WeekdayName(std::int32_t day_number);

}  // namespace vars
