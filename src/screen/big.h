// Big letters.
#pragma once

namespace screen {

void CmdBig();

}  // namespace screen
