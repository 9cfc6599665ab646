// "/CAL": a framed window of 38 x 11 cells showing one month. Positions
// inside the window are counted from its inside's top-left cell (1, 1) and
// written directly; the window saves and restores everything beneath it.
#include "screen/calendar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "lang/abort.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "vars/args.h"
#include "vars/numbers.h"

namespace screen {

using lang::ArgCount;
using platform::Text;
using vars::IntegerArg;

namespace {

constexpr std::string_view kMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr std::string_view kHeading = " Su   Mo   Tu   We   Th   Fr   Sa ";
// The column of each weekday (index 0 Saturday) in the guide
// " Sun  Mon  Tue  Wed  Thu  Fri  Sat ".
constexpr std::array<int, 7> kDayColumn = {32, 2, 7, 12, 17, 22, 27};
constexpr int kSaturday = 0;
constexpr std::uint8_t kAttr = 7;

constexpr int kHome = 71, kPageUp = 73, kPageDown = 81, kEsc = 27;

int FloorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

struct MonthOfYear {
  int year;   // two-digit year, may leave 0-99 by paging
  int month;  // 1-12
};

MonthOfYear Today() {
  platform::DateTime now = platform::Now();
  return {now.year % 100, now.month};
}

// Writes one month into the inside of the window at screen (top, left).
void DrawMonth(const MonthOfYear& m, int top, int left) {
  auto put = [&](int row, int col, std::string_view s) {
    platform::DirectWrite(top + row - 1, left + col - 1, s, kAttr);
  };
  // Cleared cell by cell: a clipped window may have no inside on the screen,
  // and then the text window is not the inside.
  const std::string blank_row(36, ' ');
  for (int r = 1; r <= 9; ++r) put(r, 1, blank_row);
  Text title(" ");
  title += kMonthNames.substr((m.month - 1) * 3, 3);
  title += " ";
  title += vars::FormatNumberPicture("####", m.year).view();
  put(1, 1, title.view());
  put(2, 1, kHeading);
  put(3, 1, std::string(34, '\xCD'));
  int row = 4;
  for (int d = 1; d <= DaysInMonth(m.year, m.month); ++d) {
    int weekday = Weekday(CalendarDayNumber(m.year, m.month, d));
    put(row, kDayColumn[weekday], vars::FormatNumberPicture("##", d).view());
    if (weekday == kSaturday) ++row;
  }
}

}  // namespace

int MonthStart(int k) {
  return static_cast<int>(std::floor(30.41546 * k - 30.8044 + 0.2 * ((k + 9) % 12) - (k < 3 ? 1 : 0)));
}

int CalendarDayNumber(int year, int month, int day) {
  int c = (year + 48) % 100 - 48;  // C++'s % keeps the sign of the dividend, as the formula wants
  return MonthStart(month + 12 * (year & 3)) + 1461 * FloorDiv(c, 4) + day - 1;
}

int Weekday(int n) { return n - 7 * FloorDiv(n, 7); }

int DaysInMonth(int year, int month) {
  int days = 31 - static_cast<int>(std::floor(std::fabs(month - 7.5))) % 2;
  if (month == 2) days -= (year & 3) == 0 ? 1 : 2;
  return days;
}

void CmdCal() {
  int row = 1, col = 40;
  if (ArgCount() >= 2) row = IntegerArg(2, lang::kCalendarRowNotNumber);
  if (ArgCount() >= 3) col = IntegerArg(3, lang::kCalendarColumnNotNumber);
  // Far-off positions are only clipped; keep them far off without overflow.
  row = std::clamp(row, -100, 200);
  col = std::clamp(col, -100, 200);

  platform::SetFrameSet({179, 196, 217, 191, 192, 218});  // single lines; they stay
  platform::FramedWindow window;
  window.outer = {col, row, col + 37, row + 10};
  if (!platform::ShowFramedWindow(window)) {
    // Nothing of the window would be on the screen.
    platform::WriteText("Cannot Display Calendar Window");
    platform::WriteLineEnd();
    return;
  }
  const MonthOfYear today = Today();
  MonthOfYear shown = today;
  int key;
  do {
    DrawMonth(shown, row + 1, col + 1);
    key = platform::ReadKey();
    if (key == 0) {
      key = platform::ReadKey();
      if (key == kHome) {
        shown = today;
      } else if (key == kPageUp && --shown.month < 1) {
        shown.month = 12;
        --shown.year;
      } else if (key == kPageDown && ++shown.month > 12) {
        shown.month = 1;
        ++shown.year;
      }
    }
  } while (key != kEsc);
  platform::RemoveFramedWindow();
}

}  // namespace screen
