// The on-screen clock: hh:mm:ss in 12-hour form at an absolute screen
// position (row and column counted from 1), redrawn from the timer tick.
//
// The tick handler may run on a timer thread: it reads only the clock's own
// atomic fields and writes only its eight cells through the screen model's
// lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/text.h"

namespace screen {

struct ClockState {
  std::atomic<std::uint32_t> position{(1u << 16) |
                                      70u};  // row in the high half, column in the low half (int16 each)
  std::atomic<bool> installed{false};        // the tick hook is set
  std::atomic<bool> running{false};          // ticks redraw the clock
  std::atomic<std::uint8_t> redraw{32};      // counts down every running tick; bit 3 clear draws
};

extern ClockState g_clock;

// The time of a tick count since midnight as the clock shows it.
platform::Text ClockText(std::uint32_t ticks_since_midnight);
// The timer tick handler.
void ClockTick(std::uint32_t ticks_since_midnight);

void CmdClock();
// Stops the clock for good (program end) and gives the tick hook back.
void StopClock();

}  // namespace screen
