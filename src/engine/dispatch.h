// Command dispatch: one table of the command words, their handlers and the
// least number of words each needs, joined from the rows of the modules.
//
// Tools read the table too (a checker knows from it which words a line
// must have), so it is reachable through CommandTable().
#pragma once

#include <span>
#include <string_view>

#include "lang/commands.h"
#include "platform/text.h"

namespace engine {

using CommandEntry = lang::CommandRow;
using platform::Text;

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
