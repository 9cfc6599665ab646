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

// Word n of the current command line, as written.
Text LineWord(int n);
// Word n of the current command line after substitution.
Text ArgWord(int n);
// A word read as a 32-bit whole number; aborts "49" when it is not one.
std::int32_t WholeNumberOrAbort(std::string_view word);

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
