// The calendar's own day arithmetic against the Gregorian calendar: two-digit
// years 52-99 are 1952-1999 and 0-51 are 2000-2051; paging reaches -1, laid
// out as 1999, and 100, laid out as 2000.
#include "screen/calendar.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;

int GregorianYear(int two_digit) {
  if (two_digit == -1) return 1999;
  if (two_digit == 100) return 2000;
  return two_digit < 52 ? 2000 + two_digit : 1900 + two_digit;
}

TEST(CalendarArithmetic, MatchesTheGregorianCalendarForYearsMinusOneTo100) {
  const sys_days day0 = year{2000} / January / 1;
  for (int y = -1; y <= 100; ++y) {
    const int gy = GregorianYear(y);
    for (unsigned m = 1; m <= 12; ++m) {
      const year_month_day_last last{year{gy} / month{m} / std::chrono::last};
      const int days = static_cast<int>(static_cast<unsigned>(last.day()));
      ASSERT_EQ(screen::DaysInMonth(y, static_cast<int>(m)), days) << y << "-" << m;
      for (int d = 1; d <= days; ++d) {
        const sys_days date = year{gy} / month{m} / day{static_cast<unsigned>(d)};
        // Year 100 repeats the day numbers of year 0.
        const auto expected =
            y == 100 ? (sys_days{year{2000} / month{m} / day{static_cast<unsigned>(d)}} - day0).count()
                     : (date - day0).count();
        const int n = screen::CalendarDayNumber(y, static_cast<int>(m), d);
        ASSERT_EQ(n, expected) << y << "-" << m << "-" << d;
        // 0 Saturday ... 6 Friday; weekday's c_encoding is 0 Sunday ... 6 Saturday.
        ASSERT_EQ(screen::Weekday(n), static_cast<int>((weekday{date}.c_encoding() + 1) % 7))
            << y << "-" << m << "-" << d;
      }
    }
  }
}

TEST(CalendarArithmetic, WeekdayOfNegativeDayNumbers) {
  struct Case {
    int n, weekday;
  };
  for (Case c : {Case{0, 0}, Case{-1, 6}, Case{-7, 0}, Case{-8, 6}, Case{6, 6}, Case{7, 0}})
    EXPECT_EQ(screen::Weekday(c.n), c.weekday) << c.n;
}

}  // namespace
