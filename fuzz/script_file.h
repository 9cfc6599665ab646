// Loading a script from bytes: the bytes are put in an anonymous in-memory
// file and read through its /proc/self/fd path by the interpreter's own
// loader, so the Ctrl-Z cut, the byte-order mark and the UTF-8 decision are
// the real ones, and nothing is left on disk however the run ends.
#pragma once

#include <string_view>

#include "lang/script_file.h"

namespace fuzz {

bool LoadFromBytes(std::string_view bytes, lang::ScriptFile& out);

}  // namespace fuzz
