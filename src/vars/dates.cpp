// Dates and times: reading date and time texts, writing day numbers and
// seconds of the day. Calendar arithmetic is std::chrono's (proleptic
// Gregorian); years are kept within the range std::chrono::year holds.
#include "vars/dates.h"

#include <array>
#include <chrono>

#include "lang/chars.h"
#include "platform/cp437.h"

namespace vars {

namespace {

using namespace std::chrono;

constexpr std::size_t kDateLength = 21;  // characters of a date text looked at
constexpr std::size_t kTimeLength = 11;  // characters of a time text looked at
// Month compares against upper-cased fields, so these must stay in upper case; their first three
// letters serve as the short forms. The position in the array gives the month number.
constexpr std::array<std::string_view, 12> kMonthNames = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                          "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                          "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
// Ordered from Sunday because WeekdayName indexes it with c_encoding(), which is 0 for Sunday.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};
constexpr sys_days kDayZero = sys_days{year{1901} / January / 1};
constexpr int kMaxYear = 32767;  // std::chrono::year::max()

bool IsDateSeparator(char c) {
  switch (c) {
    case ' ':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '\xFA': return true;
    default: return false;
  }
}
using lang::IsDigit;

// A run of digits as a number; nullopt for anything else or above the cap.
std::optional<int> Digits(std::string_view s, int cap) {
  // Without this check an empty run would read as 0.
  if (s.empty()) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
    // Tested after each digit, so v cannot overflow however long the run is: with the largest cap
    // used, 99999, it reaches 999999 at most. Leading zeros are accepted.
    if (v > cap) return std::nullopt;
  }
  return v;
}

std::optional<int> Month(std::string_view field) {
  // "0" is rejected here, while "13" exceeds the cap, falls through to the names and matches none
  // of them.
  if (auto m = Digits(field, 12)) return *m >= 1 ? m : std::nullopt;
  Text upper = platform::UpperCase(field);
  for (std::size_t i = 0; i < kMonthNames.size(); ++i)
    if (upper == kMonthNames[i] || upper == kMonthNames[i].substr(0, 3)) return static_cast<int>(i) + 1;
  return std::nullopt;
}

// Works in 64 bits and brings a day number outside the supported years to the nearest end, so the
// calendar types built from it get a year they can hold.
std::int32_t ClampDayNumber(std::int64_t n) {
  const std::int64_t lo = (sys_days{year{-kMaxYear} / January / 1} - kDayZero).count();
  const std::int64_t hi = (sys_days{year{kMaxYear} / December / 31} - kDayZero).count();
  return static_cast<std::int32_t>(n < lo ? lo : n > hi ? hi : n);
}

year_month_day DateOf(std::int32_t day_number) {
  return year_month_day{kDayZero + days{ClampDayNumber(day_number)}};
}

// Needs v from 0 to 99; anything else would yield characters that are not digits.
void AppendTwoDigits(Text& t, int v) {
  t.push_back(static_cast<char>('0' + v / 10));
  t.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

// Does not check the date itself; ParseDate calls ok() before coming here. January 2, 1901 gives 1
// and December 31, 1900 gives -1.
std::int32_t DayNumber(int y, int m, int d) {
  auto ymd = year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)};
  return static_cast<std::int32_t>((sys_days{ymd} - kDayZero).count());
}

std::optional<std::int32_t> ParseDate(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kDateLength));
  std::array<std::string_view, 3> fields;
  std::size_t count = 0, i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDateSeparator(text[i])) ++i;
    // Trailing separators end the scan here instead of opening an empty field.
    if (i == text.size()) break;
    std::size_t start = i;
    while (i < text.size() && !IsDateSeparator(text[i])) ++i;
    // Checked before storing, so a fourth field fails the whole text rather than writing past the
    // array.
    if (count == fields.size()) return std::nullopt;
    fields[count++] = text.substr(start, i - start);
  }
  if (count != 3) return std::nullopt;
  auto m = Month(fields[0]);
  auto d = Digits(fields[1], 31);
  auto y = Digits(fields[2], kMaxYear);
  if (!m || !d || !y) return std::nullopt;
  // "0" or "00" becomes 2000, "95" becomes 1995, and from 100 on the year is taken as written.
  int full_year = *y == 0 ? 2000 : *y < 100 ? 1900 + *y : *y;
  auto ymd = year{full_year} / month{static_cast<unsigned>(*m)} / day{static_cast<unsigned>(*d)};
  // Digits only bounds the day by 31; this refuses day 0, February 30, and February 29 outside
  // leap years.
  if (!ymd.ok()) return std::nullopt;
  return DayNumber(full_year, *m, *d);
}

std::optional<std::int32_t> ParseTime(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kTimeLength));
  // Zeroed, so a time without seconds counts them as 0.
  std::array<int, 3> parts{};
  std::size_t count = 0, i = 0;
  bool pm = false;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      // Any non-digit separates numbers, and the "p" may stand anywhere in the characters read.
      if (text[i] == 'p' || text[i] == 'P') pm = true;
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (count == parts.size()) return std::nullopt;
    auto v = Digits(text.substr(start, i - start), 99999);
    if (!v) return std::nullopt;
    parts[count++] = *v;
  }
  if (count < 2) return std::nullopt;
  // Comes before the range check. "7:30 pm" becomes 19:30, or 70200 seconds; hour 12 stays 12.
  if (pm && parts[0] < 12) parts[0] += 12;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

Text DateText(std::int32_t day_number) {
  year_month_day ymd = DateOf(day_number);
  int y = static_cast<int>(ymd.year()) % 100;
  // The remainder of a negative year is negative, and AppendTwoDigits cannot write that.
  if (y < 0) y = -y;
  Text t;
  AppendTwoDigits(t, static_cast<int>(static_cast<unsigned>(ymd.month())));
  t.push_back('/');
  AppendTwoDigits(t, static_cast<int>(static_cast<unsigned>(ymd.day())));
  t.push_back('/');
  AppendTwoDigits(t, y);
  return t;
}

Text TimeText(std::int32_t seconds) {
  // Any number of seconds wraps into one day: 90000 gives "1:00:00" and -1 gives "23:59:59".
  int s = seconds % 86400;
  if (s < 0) s += 86400;
  Text t;
  int h = s / 3600;
  if (h >= 10) t.push_back(static_cast<char>('0' + h / 10));
  t.push_back(static_cast<char>('0' + h % 10));
  t.push_back(':');
  AppendTwoDigits(t, s / 60 % 60);
  t.push_back(':');
  AppendTwoDigits(t, s % 60);
  return t;
}

Text WeekdayName(std::int32_t day_number) {
  // Day 0 comes out as "Tue".
  weekday wd{kDayZero + days{ClampDayNumber(day_number)}};
  return Text(kWeekdays[wd.c_encoding()]);
}

}  // namespace vars
