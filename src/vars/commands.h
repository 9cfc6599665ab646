// Handlers of the variable commands.
#pragma once

#include <span>

#include "lang/commands.h"

namespace vars {

void CmdSet();
void CmdMath();
void CmdInc();
void CmdDec();
void CmdSubst();
void CmdParse();
void CmdClear();

// The rows of this module's commands, in the order the dispatcher lists them.
std::span<const lang::CommandRow> Commands();

}  // namespace vars
