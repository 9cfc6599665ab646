// Prompted input (provisional).
#include "io/input.h"

namespace io {

void InitInput() {}
void CmdGetString() {}
void CmdGetNumber() {}
void CmdGetCharacter() {}
void CmdGotoC() {}
void CmdAsk() {}
void CmdInkey() {}

}  // namespace io
