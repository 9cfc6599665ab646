// The interpreter's abort report: the handler start-up gives lang::Abort.
#pragma once

#include <string_view>

namespace engine {

// Shows the code's message from "VANO.ERR" (or the bare code) with the
// offending line, ends every called script, waits for a key and ends the
// process with exit code 1.
[[noreturn]] void ReportAbort(std::string_view code);

}  // namespace engine
