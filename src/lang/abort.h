// Fatal script errors.
//
// Abort is the one way a command gives up on the run. It hands the code to
// the handler set at start-up: the interpreter's shows the code's message
// with the offending line and ends the process; a test or fuzz harness may
// set one that returns to its own entry instead. A handler never returns.
#pragma once

#include <cstdint>
#include <string_view>

#include "lang/abort_codes.h"
#include "lang/script_file.h"
#include "platform/text.h"

namespace lang {

using AbortHandler = void (*)(std::string_view code);

// The handler Abort calls from now on; nullptr restores the plain one, which
// writes the bare code on standard error and ends the process with 1.
void SetAbortHandler(AbortHandler handler);

// Ends the run with a fatal error code.
[[noreturn]] void Abort(AbortCode code);

// A read error on a script or message file: a diagnostic naming the file,
// then the process ends with exit code 1.
[[noreturn]] void FatalReadError(std::string_view host_path);
// A script or message file too large for 32-bit line positions, found
// before it is read: a diagnostic naming the file and its size, then the
// process ends with exit code 1.
[[noreturn]] void FatalFileTooLarge(std::string_view host_path, std::uint64_t size);

// The message of a code in a message file ("VANO.ERR": one code and its
// message per line, split with the blank whatever delimiter a script set):
// word 2 of the first line whose word 1 is the code, or the bare code.
platform::Text MessageFor(const ScriptFile& messages, std::string_view code);

}  // namespace lang
