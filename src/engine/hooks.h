// The engine's side of the handlers' hooks (lang/hooks.h): the jumps and
// the search for files, which the engine itself uses too, and the filling
// of the record at start-up.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// With jump set, rewrites the current line as "/GOTO label" and runs it.
void JumpToOutcome(std::string_view label, bool jump);
// Jumps to the label named by first, else to the one named by second, each
// formed as "/GOTO" forms an upper-cased label; the current line shows the
// jump as "/GOTO first second". Aborts "5" when neither exists.
void JumpToEither(std::string_view first, std::string_view second);
// Finds a file as scripts are found: the name itself, then in the program's
// directory, then along PATH. Answers its host path. An entry of the name
// met on the way that is no file (a directory, a FIFO, a device) is passed
// over; the first such one is kept in not_a_file when given.
std::optional<std::string> SearchFile(std::string_view dos_name, std::string* not_a_file = nullptr);
// The same, keeping what the file found was like in found.
std::optional<std::string> SearchFile(std::string_view dos_name, std::string* not_a_file, struct stat* found);

// Fills the handlers' hooks with the engine's answers.
void FillHandlerHooks();

}  // namespace engine
