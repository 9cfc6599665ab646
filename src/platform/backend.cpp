// Choosing the backend at start-up.
#include "platform/backend.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

const Backend* g_backend = nullptr;

bool StartBackend(std::string& error) {
  const char* term = std::getenv("VANO_TERM");
  bool headless = (term && std::strcmp(term, "headless") == 0) || !isatty(STDIN_FILENO) ||
                  !isatty(STDOUT_FILENO);
  if (headless) return StartHeadless(error);
  return StartTerminal(error);
}

}  // namespace platform
