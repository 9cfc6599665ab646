// The clock. "/CLOCK" runs on the main thread and only stores single atomic
// values (the running flag, the packed position); the tick handler reads
// them on its next tick. The redraw counter belongs to the handler alone.
//
// Showing the change: the handler does not call the backend's flush, which
// draws on the terminal from the main thread. Its DirectWrite bumps the
// screen model's generation, so a terminal timer thread that calls the hook
// can see the change there and have it shown.
#include "screen/clock.h"

#include "lang/abort.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/timing.h"
#include "vars/args.h"
#include "vars/numbers.h"

namespace screen {

using lang::Arg;
using lang::ArgCount;
using platform::Text;
using vars::IntegerArg;

ClockState g_clock;

namespace {

constexpr std::uint8_t kClockAttr = 7;

std::uint32_t PackPosition(int row, int col) {
  return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(row)) << 16) | static_cast<std::uint16_t>(col);
}

int PositionRow(std::uint32_t p) { return static_cast<std::int16_t>(p >> 16); }
int PositionCol(std::uint32_t p) { return static_cast<std::int16_t>(p & 0xFFFF); }

void AppendTwoDigits(Text& t, unsigned v) {
  t += static_cast<char>('0' + v / 10 % 10);
  t += static_cast<char>('0' + v % 10);
}

void StartClock() {
  if (g_clock.running.load()) return;  // a new position shows at the next redraw
  if (!g_clock.installed.load()) {
    platform::SetTickHook(ClockTick);
    g_clock.installed.store(platform::GetTickHook() == ClockTick);
  }
  g_clock.running.store(g_clock.installed.load());
  if (!g_clock.running.load()) lang::Abort(lang::kClockNotStarted);
}

}  // namespace

Text ClockText(std::uint32_t ticks) {
  // Hundredths of a second: the timer runs at 1193180 / 65536 ticks a second.
  // The product needs more than 32 bits from twelve minutes past midnight on.
  const std::uint64_t hundredths = std::uint64_t{ticks} * 5 * 65536 / 59659;
  const unsigned seconds = static_cast<unsigned>(hundredths / 100);
  unsigned hours = seconds / 3600;
  if (hours == 0) hours = 12;
  if (hours > 12) hours -= 12;
  Text t;
  AppendTwoDigits(t, hours);
  t += ':';
  AppendTwoDigits(t, seconds / 60 % 60);
  t += ':';
  AppendTwoDigits(t, seconds % 60);
  return t;
}

void ClockTick(std::uint32_t ticks) {
  if (!g_clock.running.load()) return;
  // Tested before the decrement: eight ticks draw, the next eight do not.
  if (g_clock.redraw.fetch_sub(1) & 8) return;
  const std::uint32_t p = g_clock.position.load();
  // Cells off the screen are dropped, so a clock that does not fit is cut.
  platform::DirectWrite(PositionRow(p), PositionCol(p), ClockText(ticks).view(), kClockAttr);
}

void CmdClock() {
  const Text word = platform::UpperCase(Arg(2).view());
  if (word == "OFF") {
    g_clock.running.store(false);  // the last time drawn stays on the screen
  } else if (word == "ON") {
    const std::uint32_t p = g_clock.position.load();
    int row = PositionRow(p), col = PositionCol(p);
    if (ArgCount() >= 3) row = IntegerArg(3, lang::kClockRowNotNumber);
    if (ArgCount() >= 4) col = IntegerArg(4, lang::kClockColumnNotNumber);
    g_clock.position.store(PackPosition(row, col));
    StartClock();
  } else if (word == "STD") {
    g_clock.position.store(PackPosition(1, 70));
    StartClock();
  } else {
    lang::Abort(lang::kClockWordUnknown);
  }
}

void StopClock() {
  g_clock.running.store(false);
  if (g_clock.installed.exchange(false)) platform::SetTickHook(nullptr);
}

}  // namespace screen
