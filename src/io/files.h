// File and directory commands.
#pragma once

namespace io {

void CmdCd();
void CmdMd();
void CmdRd();
void CmdGd();
void CmdRename();
void CmdErase();
void CmdExist();
void CmdFree();
void CmdSize();  // "/SIZE" and "/INFO"

}  // namespace io
