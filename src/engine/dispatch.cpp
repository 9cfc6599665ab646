// Command dispatch. The table is searched from the top; words in one row of
// the language's command list that name one command share a handler here.
// A script line remembers its words and its command the first time it is
// dispatched, so that a loop splits and looks up each line once.
#include "engine/dispatch.h"

#include <array>
#include <span>

#include "engine/control.h"
#include "engine/scripts.h"
#include "engine/state.h"
#include "io/channels.h"
#include "io/environment.h"
#include "io/files.h"
#include "io/input.h"
#include "io/picker.h"
#include "lang/abort.h"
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

// Lines with fewer words than a command's least count abort with "13" before
// its handler runs. A few handlers check the count themselves: "/UNTIL" does
// nothing outside a loop whatever its words, "/GETN" shows its field's
// cursor first, and "/PRINT" gives a code of its own ("36").
constexpr bool kHandlerChecks = true;

// The extensions of the language for installers: a script of the same
// name, where the search finds one, is called in their place.
constexpr bool kExtension = true;

constexpr std::array<CommandEntry, 63> kCommands = {{
    {"/GOTO", CmdGoto, 1},
    {"/GOSUB", CmdGosub, 2},
    {"/RETURN", CmdReturn, 1},
    {"/IF", CmdIf, 2},
    {"/UNTIL", CmdUntil, 2, kHandlerChecks},
    {"/REPEAT", CmdRepeat, 1},
    {"/ENDEXEC", CmdEndExec, 1},
    {"/STOP", CmdStop, 1},
    {"/CANCEL", CmdCancel, 1},
    {"/HALT", CmdHalt, 1},
    {"/RETURNCODE", CmdReturnCode, 1},
    {"/VANO", CmdVano, 1},
    {"/SET", vars::CmdSet, 1},
    {"/MATH", vars::CmdMath, 3},
    {"/INC", vars::CmdInc, 1},
    {"/DEC", vars::CmdDec, 1},
    {"/SUBST", vars::CmdSubst, 5},
    {"/PARSE", vars::CmdParse, 1},
    {"/CLEAR", vars::CmdClear, 1},
    {"/DISP", screen::CmdDisplay, 1},
    {"/DISPLAY", screen::CmdDisplay, 1},
    {"/VERSION", screen::CmdVersion, 1},
    {"/OFF", screen::CmdOff, 1},
    {"/PAUSE", screen::CmdPause, 1},
    {"/PAGE", screen::CmdPage, 1},
    {"/PAGEPROMPT", screen::CmdPagePrompt, 1},
    {"/BOX", screen::CmdBox, 5},
    {"/FRAME", screen::CmdFrame, 2},
    {"/BIG", screen::CmdBig, 1},
    {"/CAL", screen::CmdCal, 1},
    {"/CLOCK", screen::CmdClock, 2},
    {"/GETS", io::CmdGetString, 1},
    {"/GETSTRING", io::CmdGetString, 1},
    {"/GETN", io::CmdGetNumber, 3, kHandlerChecks},
    {"/GETNUMBER", io::CmdGetNumber, 3, kHandlerChecks},
    {"/GETC", io::CmdGetCharacter, 1},
    {"/GETCHARACTER", io::CmdGetCharacter, 1},
    {"/GOTOC", io::CmdGotoC, 1},
    {"/ASK", io::CmdAsk, 1},
    {"/INKEY", io::CmdInkey, 1},
    {"/CD", io::CmdCd, 1},
    {"/MD", io::CmdMd, 1},
    {"/RD", io::CmdRd, 1},
    {"/GD", io::CmdGd, 1},
    {"/RENAME", io::CmdRename, 1},
    {"/ERASE", io::CmdErase, 1},
    {"/EXIST", io::CmdExist, 1},
    {"/FREE", io::CmdFree, 1},
    {"/SIZE", io::CmdSize, 2},
    {"/INFO", io::CmdSize, 2},
    {"/OPEN", io::CmdOpen, 4},
    {"/CLOSE", io::CmdClose, 2},
    {"/READ", io::CmdRead, 1},
    {"/WRITE", io::CmdWrite, 2},
    {"/SEARCH", io::CmdSearch, 3},
    {"/FILEPOS", io::CmdFilePos, 3},
    {"/FILESEEK", io::CmdFileSeek, 3},
    {"/DIR", io::CmdDir, 1},
    {"/PRINT", io::CmdPrint, 2, kHandlerChecks},
    {"/GETENV", io::CmdGetEnv, 1},
    {"/SETENV", io::CmdSetEnv, 1},
    {"/COPY", io::CmdCopy, 3, false, kExtension},
    {"/MDPATH", io::CmdMdPath, 2, false, kExtension},
}};

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

const CommandEntry* LookupCommand(std::string_view word) {
  // The length and the letter after "/" rule out most entries cheaply.
  if (word.size() < 2) return nullptr;
  for (const CommandEntry& c : kCommands)
    if (c.word.size() == word.size() && c.word[1] == word[1] && c.word == word) return &c;
  return nullptr;
}

Text ShadowingScript(const CommandEntry& c) { return WithDefaultExtension(c.word.substr(1)); }

namespace {

void Run(const CommandEntry& c) {
  if (!c.handler_checks && g_run.word_count < c.min_words) lang::Abort(lang::kMissingWord);
  c.handler();
}

}  // namespace

void Dispatch() {
  // A script line dispatched before under the same delimiter: its words
  // and its command are known.
  PreparedLine* prepared = g_run.prepared;
  if (prepared && prepared->command < kCommands.size() && prepared->words.delimiter == g_run.delimiter) {
    g_run.words = prepared->words;
    g_run.words_split = true;
    g_run.word_count = g_run.words.count;
    const std::uint16_t k = prepared->form;
    g_form = {k < PreparedLine::kFormsMax ? &g_engine.forms[k] : nullptr, k == PreparedLine::kUntried};
    const CommandEntry& c = kCommands[prepared->command];
    g_run.command_word.assign(c.word);
    Run(c);
    return;
  }
  const std::string_view line = g_run.current_line.view();
  g_run.words = lang::SplitWords(line, g_run.delimiter);
  g_run.words_split = true;
  g_run.word_count = g_run.words.count;
  Text word1 = lang::WordOf(line, g_run.words, 1);
  g_run.command_word = platform::UpperCase(word1.view());
  const CommandEntry* c = LookupCommand(g_run.command_word.view());
  // An extension word is looked up anew each time (it is never prepared):
  // a script of its name may come or go while the run goes on.
  if (c && c->extension) {
    if (SearchFile(ShadowingScript(*c).view())) return CallScript();
    return Run(*c);
  }
  if (c) {
    if (prepared) {
      prepared->words = g_run.words;
      prepared->command = static_cast<std::uint8_t>(c - kCommands.data());
      // A line split again under another delimiter has its fast form made again.
      ReleaseForm(*prepared);
      prepared->form = PreparedLine::kUntried;
    }
    Run(*c);
    return;
  }
  if (g_run.command_word.size() >= 2 && g_run.command_word[1] == '(') {
    std::string_view cond = word1.view().substr(1);
    if (vars::EvaluateCondition(cond, vars::CaseMode::IgnoreCase) != 1) return;
    std::string_view rest =
        lang::TrimBlanksAndControls(line.substr(std::min(line.size(), word1.size() + 1)));
    SetCurrentLine(rest.empty() ? Text(" ") : Text(rest));
    g_run.redispatch = true;
    return;
  }
  CallScript();
}

}  // namespace engine
