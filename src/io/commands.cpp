// The rows of the input and output commands: prompts and keys, files and
// directories, channels, the file picker, the printer and the environment.
#include "io/commands.h"

#include "io/channels.h"
#include "io/environment.h"
#include "io/files.h"
#include "io/input.h"
#include "io/picker.h"
#include "lang/abort.h"

namespace io {

namespace {

// Two names for one command are two rows with the same handler, as "/GETS" and "/GETSTRING" or
// "/SIZE" and "/INFO", so a change to the number or roles in one row has to be made in its twin as
// well. "/PRINT" carries lang::kHandlerChecks: CmdPrint tests the argument count itself and aborts
// with lang::kPrintWithoutFile.
constexpr lang::CommandRow kRows[] = {
    {"/GETS", CmdGetString, 1},
    {"/GETSTRING", CmdGetString, 1},
    {"/GETN", CmdGetNumber, 3, {{lang::Role::NumberVar}}, lang::kHandlerChecks},
    {"/GETNUMBER", CmdGetNumber, 3, {{lang::Role::NumberVar}}, lang::kHandlerChecks},
    {"/GETC", CmdGetCharacter, 1},
    {"/GETCHARACTER", CmdGetCharacter, 1},
    {"/GOTOC", CmdGotoC, 1, {{lang::Role::None, lang::Role::Keys}, "jumps to it for the key"}},
    {"/ASK", CmdAsk, 1},
    {"/INKEY", CmdInkey, 1, {{lang::Role::None, lang::Role::Label}, "jumps to it"}},
    {"/CD", CmdCd, 1},
    {"/MD", CmdMd, 1},
    {"/RD", CmdRd, 1},
    {"/GD", CmdGd, 1},
    {"/RENAME", CmdRename, 1},
    {"/ERASE", CmdErase, 1},
    {"/EXIST", CmdExist, 1},
    {"/FREE", CmdFree, 1},
    {"/SIZE", CmdSize, 2},
    {"/INFO", CmdSize, 2},
    {"/OPEN", CmdOpen, 4},
    {"/CLOSE", CmdClose, 2},
    {"/READ", CmdRead, 1},
    {"/WRITE", CmdWrite, 2},
    {"/SEARCH", CmdSearch, 3},
    {"/FILEPOS", CmdFilePos, 3},
    {"/FILESEEK", CmdFileSeek, 3},
    {"/DIR", CmdDir, 1},
    {"/PRINT", CmdPrint, 2, {}, lang::kHandlerChecks},
    {"/GETENV", CmdGetEnv, 1},
    {"/SETENV", CmdSetEnv, 1},
    {"/COPY", CmdCopy, 3, {}, false, lang::kExtension},
    {"/MDPATH", CmdMdPath, 2, {}, false, lang::kExtension},
};

}  // namespace

// The span refers to the constant table above, which lives for the whole run, so callers may keep
// it; its length follows the rows.
std::span<const lang::CommandRow> Commands() { return kRows; }

}  // namespace io
