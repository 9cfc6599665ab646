// Control-flow commands and the outcome convention.
#pragma once

#include <span>
#include <string_view>

#include "engine/hooks.h"
#include "lang/commands.h"
#include "platform/text.h"

namespace engine {

void CmdGoto();
void CmdGosub();
void CmdReturn();
void CmdIf();
void CmdUntil();
void CmdRepeat();
void CmdEndExec();
void CmdStop();
void CmdCancel();
void CmdHalt();
void CmdReturnCode();

// The rows of this module's commands, in the order the dispatcher lists them.
std::span<const lang::CommandRow> ControlCommands();

// The line "/GOTO label" as a jump rewrites the current line: its two words
// are separated by the delimiter in force, so that "/GOTO" reads the label
// as its word 2 also after "/PARSE" has set a delimiter other than a blank.
platform::Text GotoLine(std::string_view label);

// A label name as "/GOTO" forms it: cut to 80 characters, upper-cased when
// asked, with a colon in front (the whole again at most 80).
platform::Text JumpLabel(std::string_view name, bool upper);

// Stores argument variables prefix01, prefix02, ... from words first..last
// of the current line (each substituted), aborting "32" when one cannot be
// stored; shared by script calls and "/GOSUB".
void StoreArguments(std::string_view prefix, int first_word, int last_word);
void RemoveArguments(std::string_view prefix, int count);

}  // namespace engine
