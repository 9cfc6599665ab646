// The interpreter's own environment block, "/GETENV", "/SETENV" and "/PRINT".
//
// The block is built at start-up from the host environment (PATH in DOS
// form) and changed only by "/SETENV"; the calling shell never sees a change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace io {

using platform::Text;

struct EnvironmentBlock {
  std::string bytes;           // NAME=value strings, each ended by a NUL, then one more NUL
  std::size_t size = 0;        // the block's fixed size in bytes
  Text program_path;           // the running program's full path, kept apart from the list
};

extern EnvironmentBlock g_environment;

void InitEnvironment();
// The value of a variable of the block: the first string that begins with
// the name (first 31 characters, a-z upper-cased) and "="; empty when none.
Text EnvLookup(std::string_view name);

void CmdGetEnv();
void CmdSetEnv();
void CmdPrint();

}  // namespace io
