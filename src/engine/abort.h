// Fatal script errors.
#pragma once

#include <string_view>

namespace engine {

// Shows the code's message from "VANO.ERR" (or the bare code) with the
// offending line, ends every called script, waits for a key and ends the
// process with exit code 1.
[[noreturn]] void Abort(std::string_view code);

// A read error on a script or message file: a diagnostic naming the file,
// then the process ends with exit code 1.
[[noreturn]] void FatalReadError(std::string_view host_path);
// A script or message file too large for 32-bit line positions, found
// before it is read: a diagnostic naming the file and its size, then the
// process ends with exit code 1.
[[noreturn]] void FatalFileTooLarge(std::string_view host_path, unsigned long long size);

}  // namespace engine
