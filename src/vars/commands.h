// Handlers of the variable commands.
#pragma once

namespace vars {

void CmdSet();
void CmdMath();
void CmdInc();
void CmdDec();
void CmdSubst();
void CmdParse();
void CmdClear();

}  // namespace vars
