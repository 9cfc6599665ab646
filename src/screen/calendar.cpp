// The calendar (provisional).
#include "screen/calendar.h"

namespace screen {

void CmdCal() {}

}  // namespace screen
