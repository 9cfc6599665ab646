// The calendar window and its own day arithmetic on two-digit years.
//
// Years are the system year modulo 100; paging can take them below 0 or
// above 99 and the formulas are applied unchanged (year 100 lays out like
// 2000, year -1 like 1999). Day 0 is 1 January of year 0 (2000).
#pragma once

namespace screen {

// Day number of the first day of month k counted on from a leap year's
// January (k = month + 12 x (year AND 3)), relative to that January 1st.
int MonthStart(int k);
// The calendar's own day number, counted from day 0 (see above).
int CalendarDayNumber(int year, int month, int day);
// 0 Saturday, 1 Sunday, ... 6 Friday.
int Weekday(int day_number);
int DaysInMonth(int year, int month);

void CmdCal();

}  // namespace screen
