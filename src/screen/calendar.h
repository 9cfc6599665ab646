// The calendar window and its own two-digit-year day arithmetic.
#pragma once

namespace screen {

void CmdCal();

}  // namespace screen
