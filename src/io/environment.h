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

inline constexpr std::size_t kEnvironmentRoom = 1024;  // free room for "/SETENV" beyond the inherited strings
inline constexpr std::size_t kEnvironmentMax = 32768;  // the largest block

// A string of the block that start-up converted to code page 437 (UTF-8
// beyond the code page's characters, bytes that are no UTF-8), and the
// host's bytes it came from.
struct ConvertedString {
  std::string block;
  std::string host;
};

struct EnvironmentBlock {
  std::string bytes;      // NAME=value strings, each ended by a NUL, then one more NUL
  std::size_t size = 0;   // the block's fixed size in bytes; bytes never grows beyond it
  std::string host_path;  // the host's PATH at start-up, handed on while the block's PATH is unchanged
  std::string dos_path;   // the block's PATH as start-up made it (DOS form)
  std::vector<ConvertedString> converted;  // handed on as the host's bytes while they stand in the block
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
// The environment of a program the interpreter starts (the print
// spooler). A string the script did not change is handed on as the host's
// bytes; one it set has bytes below 128 as themselves and the code page's
// other characters in UTF-8; PATH is in host form.
// Without VANO_DRIVES that is the whole block. With it nothing the script
// chooses can choose the program's code: only the names below are handed
// on, and no loader or interpreter variable ever is.
// - PATH: the host's, without relative entries and directories inside the
//   drives (platform::SearchPathOutsideDrives), whatever the script set;
// - HOME and TMPDIR: the host's, when they name a place outside the drives;
// - USER, LOGNAME, TERM, TZ, CUPS_SERVER, CUPS_USER, CUPS_ENCRYPTION: the
//   host's;
// - PRINTER and LPDEST: the block's (a printer the script may choose);
// - LANG, LANGUAGE, LC_ALL and the LC_ categories: the block's, unless the
//   script set a value with a "/" (which would name locale files of its
//   own), then the host's.
std::vector<std::string> HostEnvironment();

void CmdGetEnv();
void CmdSetEnv();
void CmdPrint();

}  // namespace io
