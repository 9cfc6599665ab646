// Command dispatch. The table joins the rows each module lists next to its
// handlers, and is searched from the top; words that name one command share
// a handler. A script line remembers its words and its command the first time it is
// dispatched, so that a loop splits and looks up each line once.
#include "engine/dispatch.h"

#include <array>
#include <cstdlib>

#include "engine/control.h"
#include "engine/scripts.h"
#include "engine/state.h"
#include "io/commands.h"
#include "lang/abort.h"
#include "platform/cp437.h"
#include "screen/commands.h"
#include "vars/commands.h"
#include "vars/conditions.h"

namespace engine {

namespace {

// The table: room for every command a prepared line can name (its entry
// is a byte, 0xFF for none).
struct Table {
  std::array<CommandEntry, 0xFF> rows{};
  std::size_t count = 0;
};

// Every module's rows, in the order the modules lie from the run's control
// up to input and output.
Table JoinRows() {
  Table t;
  for (std::span<const CommandEntry> rows :
       {ControlCommands(), vars::Commands(), screen::Commands(), io::Commands()})
    for (const CommandEntry& row : rows) {
      if (t.count == t.rows.size()) std::abort();  // more commands than a prepared line can name
      t.rows[t.count++] = row;
    }
  return t;
}

const Table kTable = JoinRows();

}  // namespace

const CommandEntry* const g_command_rows = kTable.rows.data();

std::span<const CommandEntry> CommandTable() { return {kTable.rows.data(), kTable.count}; }

const CommandEntry* LookupCommand(std::string_view word) {
  // The length and the letter after "/" rule out most entries cheaply.
  if (word.size() < 2) return nullptr;
  for (const CommandEntry& c : CommandTable())
    if (c.word.size() == word.size() && c.word[1] == word[1] && c.word == word) return &c;
  return nullptr;
}

Text ShadowingScript(const CommandEntry& c) { return WithDefaultExtension(c.word.substr(1)); }

namespace {

void Run(const CommandEntry& c) {
  if (!c.handler_checks && g_line.word_count < c.min_words) lang::Abort(lang::kMissingWord);
  c.handler();
}

}  // namespace

void DispatchAnew(PreparedLine* prepared) {
  SplitCurrentLine(g_line.delimiter);
  const std::string_view line = g_line.text;
  Text word1 = lang::WordOf(line, *g_line.words, 1);
  const Text command_word = platform::UpperCase(word1.view());
  const CommandEntry* c = LookupCommand(command_word.view());
  // An extension word is looked up anew each time (it is never prepared):
  // a script of its name may come or go while the run goes on.
  if (c && c->extension) {
    if (SearchFile(ShadowingScript(*c).view())) return CallScript(command_word.view());
    return Run(*c);
  }
  if (c) {
    if (prepared) {
      prepared->words = *g_line.words;
      // A line with fewer words than its command needs is never run by
      // its slot: it aborts here each time.
      const bool enough = c->handler_checks || g_line.word_count >= c->min_words;
      prepared->command = enough ? static_cast<std::uint8_t>(c - kTable.rows.data()) : kNoCommand;
      // A line split again under another delimiter has its fast form made again.
      vars::ReleaseForm(prepared->form);
      prepared->form = vars::kUntried;
    }
    Run(*c);
    return;
  }
  if (command_word.size() >= 2 && command_word[1] == '(') {
    std::string_view cond = word1.view().substr(1);
    if (vars::EvaluateCondition(cond, vars::CaseMode::IgnoreCase) != 1) return;
    std::string_view rest = lang::TrimBlanksAndControls(line.substr(std::min(line.size(), word1.size() + 1)));
    SetCurrentLine(rest.empty() ? Text(" ") : Text(rest));
    g_run.redispatch = true;
    return;
  }
  CallScript(command_word.view());
}

}  // namespace engine
