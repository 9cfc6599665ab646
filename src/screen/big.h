// Big letters: "/BIG" writes a word five rows high in shade characters.
#pragma once

namespace screen {

void CmdBig();

}  // namespace screen
