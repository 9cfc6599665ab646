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
// The extensions for installers.
void CmdCopy();
void CmdMdPath();

// The progress line of a copy: the file's name and a bar of how much of
// total is done, 80 characters.
Text CopyProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total);

}  // namespace io
