// The clock (provisional).
#include "screen/clock.h"

namespace screen {

void CmdClock() {}
void StopClock() {}

}  // namespace screen
