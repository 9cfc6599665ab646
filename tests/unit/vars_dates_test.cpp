/*
 * Checks the conversions between written dates or times and plain numbers: days counted from
 * 01/01/01, which is day 0, and seconds since midnight. Two parameterized tables cover ParseDate
 * and ParseTime, where an empty optional stands for a refused text. A last test covers the
 * opposite direction through DateText, TimeText and WeekdayName, including numbers far outside the
 * usual range.
 */
#include "vars/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "row_name.h"

namespace {

// A day of nullopt means the text must be refused, which keeps it apart from day 0 and from
// negative days, both of which are valid results.
struct DateCase {
  std::string text;
  std::optional<std::int32_t> day;
};

class DateReading : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateReading, DayNumber) {
  EXPECT_EQ(vars::ParseDate(GetParam().text), GetParam().day) << GetParam().text;
}

// The year 94 is read as 1994 and 01 as 1901, but 00 as 2000: 99 years of 365 days plus 24 leap
// days give 36159. February 29 is refused for 1900 and accepted for 2000, 59 days after that
// January 1. For the length limit, 8 characters and 13 blanks push the x to place 22, where it is
// ignored; with 12 blanks it is number 21 and spoils the date.
INSTANTIATE_TEST_SUITE_P(Dates, DateReading,
                         ::testing::Values(DateCase{"01/01/01", 0}, DateCase{"12/31/1900", -1},
                                           DateCase{"12/25/94", 34326}, DateCase{"December 25, 1994", 34326},
                                           DateCase{"dec.25.94", 34326}, DateCase{"(12;25:94)", 34326},
                                           DateCase{"12\xFA"
                                                    "25\xFA"
                                                    "94",
                                                    34326},
                                           DateCase{"01/01/00", 36159}, DateCase{"2/29/96", 34757},
                                           DateCase{"2/29/1900", std::nullopt}, DateCase{"2/29/2000", 36218},
                                           DateCase{"2/29/95", std::nullopt}, DateCase{"4/31/94", std::nullopt},
                                           DateCase{"13/1/94", std::nullopt}, DateCase{"0/1/94", std::nullopt},
                                           DateCase{"1/0/94", std::nullopt}, DateCase{"Dez/1/94", std::nullopt},
                                           DateCase{"10/4", std::nullopt}, DateCase{"1/2/3/4", std::nullopt},
                                           DateCase{"1/2/+3", std::nullopt},
                                           DateCase{"1/1/99999", std::nullopt}, DateCase{"", std::nullopt},
                                           // Only 21 characters are looked at.
                                           DateCase{"12/25/94             x", 34326},
                                           DateCase{"12/25/94            x", std::nullopt}),
                         unit::NameBy(&DateCase::text));

struct TimeCase {
  std::string text;
  std::optional<std::int32_t> seconds;
};

class TimeReading : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeReading, Seconds) {
  EXPECT_EQ(vars::ParseTime(GetParam().text), GetParam().seconds) << GetParam().text;
}

// A pm mark adds 12 hours: 65 + 43200 = 43265, and "1:02 P" is 13 * 3600 + 120 = 46920. Seconds
// may be left out, but an hour alone is refused.
INSTANTIATE_TEST_SUITE_P(Dates, TimeReading,
                         ::testing::Values(TimeCase{"0:01:05", 65}, TimeCase{"0:01:05 pm", 43265},
                                           TimeCase{"13.45", 49500}, TimeCase{"1:02 P", 46920},
                                           TimeCase{"23:59:59", 86399}, TimeCase{"24:00", std::nullopt},
                                           TimeCase{"10:60", std::nullopt}, TimeCase{"10", std::nullopt},
                                           TimeCase{"1:2:3:4", std::nullopt}, TimeCase{"", std::nullopt},
                                           TimeCase{"12:00:00   7", 43200}),
                         unit::NameBy(&TimeCase::text));

TEST(Dates, WrittenForms) {
  EXPECT_EQ(vars::DateText(1).str(), "01/02/01");
  EXPECT_EQ(vars::DateText(365).str(), "01/01/02");
  EXPECT_EQ(vars::DateText(34326).str(), "12/25/94");
  // The century is lost in writing: this is the last day of 1900, whereas ParseDate takes the year
  // 00 as 2000, so the text doesn't lead back to -1.
  EXPECT_EQ(vars::DateText(-1).str(), "12/31/00");
  // For a day this far out only the width is fixed, so the text still fits a field of eight
  // characters.
  EXPECT_EQ(vars::DateText(2000000000).size(), 8u);
  EXPECT_EQ(vars::TimeText(65).str(), "0:01:05");
  EXPECT_EQ(vars::TimeText(49530).str(), "13:45:30");
  // A negative time wraps round midnight, so -1 shows the last second of the day, 86399.
  EXPECT_EQ(vars::TimeText(-1).str(), "23:59:59");
  // Dereferencing the optional needs a date that ParseDate accepts; an empty one would be
  // undefined behaviour.
  EXPECT_EQ(vars::WeekdayName(*vars::ParseDate("09/16/94")).str(), "Fri");
  EXPECT_EQ(vars::WeekdayName(*vars::ParseDate("01/01/00")).str(), "Sat");
  EXPECT_EQ(vars::WeekdayName(*vars::ParseDate("12/29/94")).str(), "Thr");
  // In C++ the remainder of -2000000000 by 7 is -5, so a weekday taken from the bare remainder
  // would fall outside the seven names.
  EXPECT_EQ(vars::WeekdayName(-2000000000).size(), 3u);
}

}  // namespace
