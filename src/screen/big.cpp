// Big letters (provisional).
#include "screen/big.h"

namespace screen {

void CmdBig() {}

}  // namespace screen
