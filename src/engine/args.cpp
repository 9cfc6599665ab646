// The handlers' door: each answer read from, or request written to, the
// run state and the engine state.
#include "engine/args.h"

#include "engine/state.h"
#include "platform/process.h"
#include "vars/numbers.h"
#include "vars/substitute.h"

namespace engine {

int ArgCount() { return g_line.word_count; }

// The words the dispatcher split serve every read of the line, unless a
// "/PARSE" on this line has changed the delimiter since.
Text Arg(int n) {
  if (g_line.split && g_line.words.delimiter == g_run.delimiter)
    return lang::WordOf(g_line.text.view(), g_line.words, n);
  return lang::GetWord(g_line.text.view(), n, g_run.delimiter);
}

namespace {

// Word n where it stands in the line, when the dispatcher's split still
// holds for it; null otherwise.
const lang::WordPlace* SplitPlace(int n) {
  const lang::Words& w = g_line.words;
  if (g_line.split && w.delimiter == g_run.delimiter && n >= 1 && n <= w.kept) return &w.spans[n - 1];
  return nullptr;
}

}  // namespace

// A split word is substituted where it stands in the line, without a copy.
Text SubstitutedArg(int n) {
  if (const lang::WordPlace* p = SplitPlace(n))
    return vars::Substitute(g_line.text.view().substr(p->start, p->size));
  return vars::Substitute(Arg(n).view());
}

std::optional<std::string_view> WrittenArg(int n) {
  if (const lang::WordPlace* p = SplitPlace(n)) return g_line.text.view().substr(p->start, p->size);
  return std::nullopt;
}

std::string_view ArgView(int n, Text& scratch) {
  if (const lang::WordPlace* p = SplitPlace(n)) return g_line.text.view().substr(p->start, p->size);
  scratch = Arg(n);
  return scratch.view();
}

std::string_view SubstitutedArgView(int n, Text& scratch) {
  if (const lang::WordPlace* p = SplitPlace(n)) {
    const std::string_view word = g_line.text.view().substr(p->start, p->size);
    if (vars::SubstitutesToItself(word)) return word;
    scratch = vars::Substitute(word);
  } else {
    scratch = vars::Substitute(Arg(n).view());
  }
  return scratch.view();
}

std::int32_t IntegerArg(int n, lang::AbortCode code) {
  std::optional<std::int32_t> v = vars::ParsePlainInteger(SubstitutedArg(n).view());
  if (!v) lang::Abort(code);
  return *v;
}

const Text& CurrentLine() { return g_line.text; }

char Delimiter() { return g_run.delimiter; }
void SetDelimiter(char c) { g_run.delimiter = c; }
void ResetDelimiter() { g_run.delimiter = lang::kBlank; }

Text ScriptWord(std::string_view text, int n) { return lang::GetWord(text, n, g_run.delimiter); }
int ScriptWordCount(std::string_view text) { return lang::WordCount(text, g_run.delimiter); }

void RequestUserStop() {
  g_run.end_flag = true;
  g_run.user_stop = true;
}

void WithdrawStop() { g_run.end_flag = false; }

const Text& HomeDirectory() {
  if (g_run.home.empty()) {
    // Cut at 255 characters it would name another directory.
    platform::SayAtExit("vano: the DOS name of the home directory " + g_run.home_host +
                        " is longer than 255 characters");
    lang::Abort(lang::kNoCurrentDirectory);
  }
  return g_run.home;
}
const std::string& HomeHostDirectory() { return g_run.home_host; }
const Text& CurrentScriptName() { return g_engine.script_name; }
int ScriptLevel() { return g_engine.level; }
bool ScriptInHostForm() { return g_engine.file.host_form; }

}  // namespace engine
