// File and directory commands, and the argument helpers the commands of
// files, channels and the environment share.
//
// Every file name a script gives is a DOS name resolved through the drive
// mapping (platform/dosfs.h); results are stored in variables and outcomes
// jump to labels through the outcome convention of the control commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace io {

using platform::Text;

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
