// Command dispatch: one constant table of {command word, handler}.
#pragma once

#include <string_view>

namespace engine {

using Handler = void (*)();

struct CommandEntry {
  std::string_view word;  // upper case, with its "/"
  Handler handler;
};

// Runs the current line of the run state as a command.
void Dispatch();
// The handler of a command word (upper-cased), or nullptr.
Handler LookupCommand(std::string_view word);

}  // namespace engine
