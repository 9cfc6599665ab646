// The terminal backend. Until it draws with ncursesw, a terminal run uses
// the headless screen and prints the final screen at the end.
#include "platform/backend.h"

namespace platform {

bool StartTerminal(std::string& error) { return StartHeadless(error); }

}  // namespace platform
