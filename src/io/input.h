// Prompted input: "/GETS", "/GETN", "/GETC", "/GOTOC", "/ASK", "/INKEY".
#pragma once

namespace io {

// The line editor's settings in force from start-up.
void InitInput();

void CmdGetString();
void CmdGetNumber();
void CmdGetCharacter();
void CmdGotoC();
void CmdAsk();
void CmdInkey();

}  // namespace io
