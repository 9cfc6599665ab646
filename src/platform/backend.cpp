// Choosing the backend at start-up.
#include "platform/backend.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

// Picks the backend to start with, and reckons local wall-clock time as the UTC count plus the
// zone's current offset.
const Backend* g_backend = nullptr;

std::int64_t RealLocalMicros() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::int64_t us = duration_cast<microseconds>(now.time_since_epoch()).count();
  // The offset belongs to this very instant, so daylight saving is followed; two hours east, 7200
  // seconds add 7,200,000,000 microseconds, hence the 64-bit multiplication.
  return us + static_cast<std::int64_t>(tm.tm_gmtoff) * 1000000;
}

bool StartBackend(std::string& error) {
  const char* term = std::getenv("VANO_TERM");
  bool headless = (term && std::strcmp(term, "headless") == 0) || !isatty(STDIN_FILENO) ||
                  !isatty(STDOUT_FILENO);
  if (headless) return StartHeadless(error);
  return StartTerminal(error);
}

}  // namespace platform
