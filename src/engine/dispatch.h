// Command dispatch: one constant table of the command words, their
// handlers and the least number of words each needs.
//
// Tools read the table too (a checker knows from it which words a line
// must have), so it is reachable through CommandTable().
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/text.h"

namespace engine {

using platform::Text;

using Handler = void (*)();

struct CommandEntry {
  std::string_view word;      // upper case, with its "/"
  Handler handler;
  std::uint8_t min_words;     // least words of the line, the command word included
  bool handler_checks = false;  // the handler checks min_words itself (its effects or code come first)
  // An extension of the language: where a script of its name is found, the
  // word calls that script as it did before the extension existed.
  bool extension = false;
};

// Every command word, in the order the dispatcher searches them.
std::span<const CommandEntry> CommandTable();
// The entry of a command word (upper-cased), or nullptr.
const CommandEntry* LookupCommand(std::string_view word);
// The script file an extension word calls in its place: the name without
// its "/" and with the default extension.
Text ShadowingScript(const CommandEntry& c);
// Runs the current line of the run state as a command; a line with fewer
// words than its command's least count aborts with "13".
void Dispatch();

}  // namespace engine
