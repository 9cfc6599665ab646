// The clock's tick handler: the time it shows, its redraw rhythm, and the
// hand-over between the timer thread and the main thread's screen output.
#include "screen/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "platform/cells.h"
#include "platform/timing.h"
#include "run_line.h"

namespace {

std::uint32_t TicksAt(int h, int m, int s, int micros = 500000) {
  return platform::TicksSinceMidnight((std::int64_t{h} * 3600 + m * 60 + s) * 1000000 + micros);
}

void RunClockCommand(const char* line) { unit::RunLine(line); }

std::string CellsAt(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(platform::CellAt(row, col + i).ch);
  return s;
}

TEST(ClockText, TwelveHourForm) {
  struct Case {
    int h, m, s;
    const char* shown;
  };
  for (Case c : {Case{0, 30, 15, "12:30:15"}, Case{13, 5, 9, "01:05:09"}, Case{12, 0, 0, "12:00:00"},
                 Case{0, 0, 0, "12:00:00"}, Case{11, 59, 59, "11:59:59"}, Case{23, 59, 59, "11:59:59"}})
    EXPECT_EQ(screen::ClockText(TicksAt(c.h, c.m, c.s)).str(), c.shown) << c.h << ":" << c.m << ":" << c.s;
}

TEST(ClockTick, DrawsOnEightTicksAndPausesForEight) {
  RunClockCommand("/CLOCK ON 10 5");
  std::string pattern;
  for (int i = 0; i < 64; ++i) {
    platform::DirectWrite(10, 5, "--------", 7);
    screen::ClockTick(TicksAt(1, 2, 3));
    pattern += CellsAt(10, 5, 8) == "01:02:03" ? 'D' : '.';
  }
  // Every run of drawing or not drawing that lies wholly inside the window is 8 ticks.
  std::size_t start = pattern.find_first_of(pattern[0] == 'D' ? '.' : 'D');
  ASSERT_NE(start, std::string::npos) << pattern;
  for (std::size_t i = start; i + 8 <= pattern.size(); i += 8)
    EXPECT_EQ(pattern.substr(i, 8), std::string(8, pattern[i])) << pattern;
  RunClockCommand("/CLOCK OFF");
  platform::DirectWrite(10, 5, "--------", 7);
  screen::ClockTick(TicksAt(1, 2, 3));
  EXPECT_EQ(CellsAt(10, 5, 8), "--------");
  screen::StopClock();
}

// The handler runs on a second thread while the main thread writes through
// the text stream and copies the cells, as the dump and the terminal do. The
// clock's cells must always hold one whole time: under ThreadSanitizer this
// also shows any data race in the hand-over.
TEST(ClockTick, RunsBesideTheTextStreamWithoutTornCells) {
  platform::SetWindow({1, 1, 80, 10});
  platform::DirectWrite(25, 70, "        ", 7);
  RunClockCommand("/CLOCK ON 25 70");
  const std::uint32_t a = TicksAt(0, 0, 0), b = TicksAt(11, 11, 11);
  std::atomic<bool> stop{false};
  std::atomic<int> ticks{0};
  std::thread timer([&] {
    for (std::uint32_t i = 0; !stop.load(); ++i) {
      screen::ClockTick(i % 2 ? a : b);
      ticks.fetch_add(1);
    }
  });
  std::array<platform::Cell, platform::kCols * platform::kRows> cells;
  int col, row;
  platform::CursorShape shape;
  std::uint32_t bells;
  for (int i = 0; i < 2000 || ticks.load() < 20000; ++i) {
    platform::WriteText("text beside the clock ");
    platform::CopyCells(cells, col, row, shape, bells);
    std::string shown;
    for (int c = 0; c < 8; ++c) shown += static_cast<char>(cells[24 * platform::kCols + 69 + c].ch);
    ASSERT_TRUE(shown == "        " || shown == "12:00:00" || shown == "11:11:11") << shown;
  }
  stop.store(true);
  timer.join();
  RunClockCommand("/CLOCK STD");  // moving a running clock: single stores the handler reads
  screen::StopClock();
  EXPECT_EQ(platform::GetTickHook(), nullptr);
  platform::SetWindow({1, 1, 80, 25});
}

}  // namespace
