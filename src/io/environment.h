// The interpreter's own environment block, "/GETENV", "/SETENV" and "/PRINT".
//
// The block is built at start-up from the host environment (PATH in DOS
// form) and changed only by "/SETENV"; the calling shell never sees a change.
// It has a fixed size: the inherited strings plus kEnvironmentRoom, rounded
// up to 16 and at most kEnvironmentMax bytes. The program's own path is not
// in the block (platform::g_process keeps it), so no change to the list can
// lose it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace io {

using platform::Text;

inline constexpr std::size_t kEnvironmentRoom = 1024;   // free room for "/SETENV" beyond the inherited strings
inline constexpr std::size_t kEnvironmentMax = 32768;   // the largest block

struct EnvironmentBlock {
  std::string bytes;    // NAME=value strings, each ended by a NUL, then one more NUL
  std::size_t size = 0; // the block's fixed size in bytes; bytes never grows beyond it
  std::string host_path;  // the host's PATH at start-up, handed on while the block's PATH is unchanged
  std::string dos_path;   // the block's PATH as start-up made it (DOS form)
};

extern EnvironmentBlock g_environment;

// Builds the block from the host environment. Strings that do not fit into
// the largest block are left out.
void InitEnvironment();
// The value of a variable of the block: the first string that begins with
// the name (its first 31 characters, a-z upper-cased) and "="; empty when none.
Text EnvLookup(std::string_view name);
// The same value whole, however long (the search along PATH reads it); it
// stays valid until the block changes.
std::string_view EnvValue(std::string_view name);
// Sets (or, with an empty value, removes) a variable of the block. The name
// is upper-cased; name and value end at a NUL; a value that does not fit
// changes nothing.
void SetEnvironmentVariable(std::string_view name, std::string_view value);
// The block as the environment of a program the interpreter starts (the
// print spooler): every string in UTF-8, PATH in host form.
std::vector<std::string> HostEnvironment();

void CmdGetEnv();
void CmdSetEnv();
void CmdPrint();

}  // namespace io
