// Time and waits. Local time is counted in microseconds since 1970-01-01 in
// local time (the backend adds the zone offset), so a date and a time of day
// fall out of plain civil arithmetic.
#include "platform/timing.h"

#include <atomic>
#include <chrono>

#include "platform/backend.h"
#include "platform/cells.h"

namespace platform {

namespace {

std::atomic<TickHook> g_tick_hook{nullptr};

constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000;
// Tick counts of one day run from 0 to 1573040 (the last one in its final
// fraction of a second).
constexpr std::int64_t kTicksPerDay = 1573041;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t NowMicros() { return g_backend->now(); }

DateTime ToDateTime(std::int64_t t) {
  using namespace std::chrono;
  std::int64_t days = FloorDiv(t, kMicrosPerDay);
  std::int64_t in_day = t - days * kMicrosPerDay;
  sys_days sd{std::chrono::days{days}};
  year_month_day ymd{sd};
  weekday wd{sd};
  std::int64_t secs = in_day / 1000000;
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(secs / 3600),
          static_cast<int>(secs / 60 % 60),
          static_cast<int>(secs % 60),
          static_cast<int>(in_day % 1000000),
          static_cast<int>(wd.c_encoding())};
}

DateTime Now() { return ToDateTime(NowMicros()); }

bool WaitUntil(std::int64_t deadline, bool wake_on_key) {
  g_backend->flush();
  return g_backend->wait(deadline, wake_on_key);
}

bool Wait(std::int64_t micros, bool wake_on_key) {
  return WaitUntil(NowMicros() + (micros > 0 ? micros : 0), wake_on_key);
}

std::uint32_t TicksSinceMidnight(std::int64_t t) {
  std::int64_t in_day = t - FloorDiv(t, kMicrosPerDay) * kMicrosPerDay;
  // ticks = seconds * 1193180 / 65536, in integers to avoid drift.
  return static_cast<std::uint32_t>((in_day * 1193180LL) / (65536LL * 1000000LL));
}

std::int64_t MicrosToNextTick(std::int64_t t) {
  std::int64_t in_day = t - FloorDiv(t, kMicrosPerDay) * kMicrosPerDay;
  // The first whole microsecond at which the tick count has gone up by one.
  std::int64_t next =
      (static_cast<std::int64_t>(TicksSinceMidnight(t) + 1) * 65536 * 1000000 + 1193179) / 1193180;
  return next - in_day;
}

void SetTickHook(TickHook hook) { g_tick_hook.store(hook); }
TickHook GetTickHook() { return g_tick_hook.load(); }

void DeliverTicks(std::int64_t from, std::int64_t to) {
  TickHook hook = g_tick_hook.load();
  if (!hook || to <= from) return;
  // Absolute tick numbers since 1970 make midnight need no special case.
  auto abs_ticks = [](std::int64_t t) {
    std::int64_t days = FloorDiv(t, kMicrosPerDay);
    return days * kTicksPerDay + TicksSinceMidnight(t);
  };
  std::int64_t a = abs_ticks(from), b = abs_ticks(to);
  std::int64_t count = b - a;
  if (count <= 0) return;
  // The clock's only state between ticks is a counter modulo 256: skipping
  // whole multiples of 256 ticks of a long wait changes nothing it draws.
  if (count > 512) a += (count - 256) / 256 * 256;
  SetWritingAside(true);
  for (std::int64_t k = a + 1; k <= b; ++k) {
    std::int64_t days = FloorDiv(k, kTicksPerDay);
    hook(static_cast<std::uint32_t>(k - days * kTicksPerDay));
  }
  SetWritingAside(false);
}

}  // namespace platform
