// The on-screen clock, driven by the platform timer.
#pragma once

namespace screen {

void CmdClock();
// Stops the clock for good (program end).
void StopClock();

}  // namespace screen
