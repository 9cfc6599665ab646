// Loading a script from bytes: the bytes are written to a file in a private
// temporary directory and read by the interpreter's own loader, so the
// Ctrl-Z cut, the byte-order mark and the UTF-8 decision are the real ones.
#pragma once

#include <string_view>

#include "engine/state.h"

namespace fuzz {

bool LoadFromBytes(std::string_view bytes, engine::ScriptFile& out);

}  // namespace fuzz
