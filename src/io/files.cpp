// File and directory commands (provisional).
#include "io/files.h"

namespace io {

void CmdCd() {}
void CmdMd() {}
void CmdRd() {}
void CmdGd() {}
void CmdRename() {}
void CmdErase() {}
void CmdExist() {}
void CmdFree() {}
void CmdSize() {}

}  // namespace io
