// Handlers of the variable commands.
#pragma once

namespace vars {

void CmdSet();
void CmdMath();
void CmdIncDec();  // "/INC" and "/DEC"
void CmdSubst();
void CmdParse();
void CmdClear();

}  // namespace vars
