// Command dispatch: one table of the command words, their handlers and the
// least number of words each needs, joined from the rows of the modules.
//
// Tools read the table too (a checker knows from it which words a line
// must have), so it is reachable through CommandTable().
#pragma once

#include <span>
#include <string_view>

#include "engine/state.h"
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
// The table's rows by number, as a prepared line names its command.
extern const CommandEntry* const g_command_rows;
// Dispatch's reading of a line whose words and command are not known: it
// is split, its command looked up, and a script line's slot told both.
[[gnu::noinline]] void DispatchAnew(PreparedLine* prepared);
// Runs the current line of the run state as a command; a line with fewer
// words than its command's least count aborts with "13".
inline void Dispatch() {
  // A script line dispatched before under the same delimiter: its words
  // and its command are known, and it has the words its command needs.
  PreparedLine* prepared = g_prepared_line;
  if (prepared && prepared->command != kNoCommand && prepared->words.delimiter == g_line.delimiter) {
    UsePreparedWords(prepared->words, prepared->form);
    return g_command_rows[prepared->command].handler();
  }
  DispatchAnew(prepared);
}

}  // namespace engine
