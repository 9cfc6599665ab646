// Command dispatch. The table is searched from the top; words in one row of
// the language's command list that name one command share a handler here.
#include "engine/dispatch.h"

#include <array>

#include "engine/control.h"
#include "engine/scripts.h"
#include "engine/state.h"
#include "io/channels.h"
#include "io/environment.h"
#include "io/files.h"
#include "io/input.h"
#include "io/picker.h"
#include "platform/cp437.h"
#include "screen/big.h"
#include "screen/box.h"
#include "screen/calendar.h"
#include "screen/clock.h"
#include "screen/display.h"
#include "screen/paging.h"
#include "vars/commands.h"
#include "vars/conditions.h"

namespace engine {

namespace {

constexpr std::array<CommandEntry, 61> kCommands = {{
    {"/GOTO", CmdGoto},
    {"/GOSUB", CmdGosub},
    {"/RETURN", CmdReturn},
    {"/IF", CmdIfUntil},
    {"/UNTIL", CmdIfUntil},
    {"/REPEAT", CmdRepeat},
    {"/ENDEXEC", CmdEndExec},
    {"/STOP", CmdStop},
    {"/CANCEL", CmdCancel},
    {"/HALT", CmdHalt},
    {"/RETURNCODE", CmdReturnCode},
    {"/VANO", CmdVano},
    {"/SET", vars::CmdSet},
    {"/MATH", vars::CmdMath},
    {"/INC", vars::CmdIncDec},
    {"/DEC", vars::CmdIncDec},
    {"/SUBST", vars::CmdSubst},
    {"/PARSE", vars::CmdParse},
    {"/CLEAR", vars::CmdClear},
    {"/DISP", screen::CmdDisplay},
    {"/DISPLAY", screen::CmdDisplay},
    {"/VERSION", screen::CmdVersion},
    {"/OFF", screen::CmdOff},
    {"/PAUSE", screen::CmdPause},
    {"/PAGE", screen::CmdPage},
    {"/PAGEPROMPT", screen::CmdPagePrompt},
    {"/BOX", screen::CmdBox},
    {"/FRAME", screen::CmdFrame},
    {"/BIG", screen::CmdBig},
    {"/CAL", screen::CmdCal},
    {"/CLOCK", screen::CmdClock},
    {"/GETS", io::CmdGetString},
    {"/GETSTRING", io::CmdGetString},
    {"/GETN", io::CmdGetNumber},
    {"/GETNUMBER", io::CmdGetNumber},
    {"/GETC", io::CmdGetCharacter},
    {"/GETCHARACTER", io::CmdGetCharacter},
    {"/GOTOC", io::CmdGotoC},
    {"/ASK", io::CmdAsk},
    {"/INKEY", io::CmdInkey},
    {"/CD", io::CmdCd},
    {"/MD", io::CmdMd},
    {"/RD", io::CmdRd},
    {"/GD", io::CmdGd},
    {"/RENAME", io::CmdRename},
    {"/ERASE", io::CmdErase},
    {"/EXIST", io::CmdExist},
    {"/FREE", io::CmdFree},
    {"/SIZE", io::CmdSize},
    {"/INFO", io::CmdSize},
    {"/OPEN", io::CmdOpen},
    {"/CLOSE", io::CmdClose},
    {"/READ", io::CmdRead},
    {"/WRITE", io::CmdWrite},
    {"/SEARCH", io::CmdSearch},
    {"/FILEPOS", io::CmdFilePos},
    {"/FILESEEK", io::CmdFileSeek},
    {"/DIR", io::CmdDir},
    {"/PRINT", io::CmdPrint},
    {"/GETENV", io::CmdGetEnv},
    {"/SETENV", io::CmdSetEnv},
}};

}  // namespace

Handler LookupCommand(std::string_view word) {
  for (const CommandEntry& c : kCommands)
    if (c.word == word) return c.handler;
  return nullptr;
}

void Dispatch() {
  const std::string_view line = g_run.current_line.view();
  g_run.word_count = ScriptWordCount(line);
  Text word1 = ScriptWord(line, 1);
  g_run.command_word = platform::UpperCase(word1.view());
  if (Handler h = LookupCommand(g_run.command_word.view())) {
    h();
    return;
  }
  if (g_run.command_word.size() >= 2 && g_run.command_word[1] == '(') {
    std::string_view cond = word1.view().substr(1);
    if (vars::EvaluateCondition(cond, vars::CaseMode::IgnoreCase) != 1) return;
    std::string_view rest =
        lang::TrimBlanksAndControls(line.substr(std::min(line.size(), word1.size() + 1)));
    g_run.current_line = rest.empty() ? Text(" ") : Text(rest);
    g_run.redispatch = true;
    return;
  }
  CallScript();
}

}  // namespace engine
