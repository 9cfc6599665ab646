// Time of day, today's date, waits and the timer tick.
//
// "Now" comes from the backend: the real local time in a terminal, virtual
// time in headless mode, where time passes only while the program waits.
// Every wait of the program goes through Wait.
#pragma once

#include <cstdint>

namespace platform {

struct DateTime {
  int year, month, day;      // Gregorian
  int hour, minute, second;  // 24-hour clock
  int microsecond;
  int weekday;  // 0 Sunday ... 6 Saturday
};

std::int64_t NowMicros();  // local time, microseconds since 1970-01-01 local
DateTime Now();
DateTime ToDateTime(std::int64_t local_micros);

// Waits the given number of microseconds, or until a key is waiting when
// wake_on_key is set. Answers true when a key woke it.
bool Wait(std::int64_t micros, bool wake_on_key);
bool WaitUntil(std::int64_t deadline, bool wake_on_key);

// The PC timer: 1193180 / 65536 ticks a second, counted from midnight.
inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
std::uint32_t TicksSinceMidnight(std::int64_t local_micros);
// Microseconds from an instant to the next timer tick.
std::int64_t MicrosToNextTick(std::int64_t local_micros);

// The tick hook: called for every timer tick with the tick count since
// midnight. In a terminal it runs on the timer thread; headless, for every
// tick of virtual time that passes, on the main thread.
using TickHook = void (*)(std::uint32_t ticks_since_midnight);
void SetTickHook(TickHook hook);
TickHook GetTickHook();
// Delivers the ticks between two instants (headless mode).
void DeliverTicks(std::int64_t from_micros, std::int64_t to_micros);

}  // namespace platform
