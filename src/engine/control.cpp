// Control-flow commands. Every jump ends in "/GOTO", which finds its label
// through the label index of the running script.
#include "engine/control.h"

#include <string>

#include "engine/args.h"
#include "engine/run.h"
#include "engine/scripts.h"
#include "engine/state.h"
#include "engine/trace.h"
#include "io/channels.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "vars/conditions.h"
#include "vars/numbers.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace engine {

namespace {

constexpr std::size_t kLabelMax = 80;


Text Cut(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(s.size(), n))); }

Text WithColon(const Text& label) {
  if (!label.empty() && label[0] == ':') return label;
  Text with(":");
  with += label.view().substr(0, std::min(label.size(), kLabelMax - 1));
  return with;
}

Text ArgumentName(std::string_view prefix, int k) {
  Text name(prefix);
  name += vars::FormatNumberPicture("@@", k).view();
  return name;
}

}  // namespace

void StoreArguments(std::string_view prefix, int first_word, int last_word) {
  for (int w = first_word; w <= last_word; ++w) {
    int k = w - first_word + 1;
    if (!vars::SetText(ArgumentName(prefix, k).view(), SubstitutedArg(w).view())) lang::Abort(lang::kArgumentNotStored);
  }
}

void RemoveArguments(std::string_view prefix, int count) {
  for (int k = 1; k <= count; ++k) vars::Remove(ArgumentName(prefix, k).view());
  vars::Remove(std::string(prefix) + "CNT");
}

Text GotoLine(std::string_view label) {
  Text line("/GOTO");
  line.push_back(g_run.delimiter);
  line += label;
  return line;
}

Text JumpLabel(std::string_view name, bool upper) {
  Text label = Cut(name, kLabelMax);
  if (upper) platform::UpperCaseInPlace(label);
  return WithColon(label);
}

void CmdGoto() {
  const bool upper = UpperCase(Arg(4).view()) != "ASIS";
  Text scratch;
  Text a = JumpLabel(SubstitutedArgView(2, scratch), upper);
  Text b = JumpLabel(SubstitutedArgView(3, scratch), upper);
  if (g_run.word_count < 3) b.clear();  // no second label: it matches nothing
  if (!LookupLabel(a.view(), b.view())) lang::Abort(lang::kNoLabel);
  TraceJump();
}

void CmdIfUntil() {
  const bool until = g_run.command_word == "/UNTIL";
  // "/UNTIL" outside a loop does nothing, whatever its words: its count is
  // checked here, after that test ("/IF" has been checked by the dispatcher).
  if (until && g_engine.loops.empty()) return;
  if (g_run.word_count < 2) lang::Abort(lang::kMissingWord);
  vars::CaseMode mode = g_run.word_count >= 4 && UpperCase(Arg(4).view()) == "ASIS"
                            ? vars::CaseMode::AsWritten
                            : vars::CaseMode::IgnoreCase;
  Text spare;
  bool holds = vars::EvaluateCondition(ArgView(2, spare), mode) == 1;
  if (until) UntilOutcome(holds);
  else IfOutcome(holds);
}

void UntilOutcome(bool holds) {
  auto& loops = g_engine.loops;
  if (holds) loops.pop_back();
  else if (!SetPosition(loops.back().start)) lang::Abort(lang::kLoopLost);
  else TraceLoop();
}

void IfOutcome(bool holds) {
  if (holds) return;
  Text spare;
  Text target("ENDIF");
  if (g_run.word_count >= 3 && !Arg(3).empty()) target = UpperCase(SubstitutedArgView(3, spare));
  JumpToOutcome(target.view(), true);
}

void CmdRepeat() {
  EngineState& e = g_engine;
  if (e.loops.size() >= 10) lang::Abort(lang::kRepeatTooDeep);
  const std::uint32_t start = CurrentPosition();
  e.loops.push_back({start, 0});
  std::uint32_t pos = start;
  int nest = 0;
  bool found = false;
  Text line;
  while (lang::NextLine(e.file, pos, e.scrambled, line)) {
    Text w = UpperCase(ScriptWord(line.view(), 1).view());
    std::string_view word = w.view();
    if (!word.empty() && word[0] == '|') word.remove_prefix(1);
    if (word == "/REPEAT") {
      ++nest;
    } else if (word == "/UNTIL") {
      if (nest == 0) {
        e.loops.back().end = pos;
        found = true;
        break;
      }
      --nest;
    }
  }
  if (!SetPosition(start)) lang::Abort(lang::kLoopLost);
  if (!found) e.loops.pop_back();
}

void CmdGosub() {
  EngineState& e = g_engine;
  SubroutineStack& s = *e.subs;
  if (s.depth >= 10) lang::Abort(lang::kGosubTooDeep);
  ++s.depth;
  SubroutineEntry& entry = s.entries[s.depth - 1];
  entry.return_pos = CurrentPosition();
  entry.name = Cut(SubstitutedArg(2).view(), 40);
  entry.arg_count = g_run.word_count - 2;
  if (entry.arg_count > 0) {
    StoreArguments(entry.name.view(), 3, g_run.word_count);
    if (!vars::SetNumber(entry.name.str() + "CNT", g_run.word_count - 1)) lang::Abort(lang::kArgumentCountNotStored);
  }
  Text label = WithColon(UpperCase(SubstitutedArg(2).view()));
  if (!LookupLabel(label.view(), "")) lang::Abort(lang::kNoLabel);
  TraceGosub(s.depth);
}

void CmdReturn() {
  SubroutineStack& s = *g_engine.subs;
  if (s.depth == 0) return;
  const SubroutineEntry& entry = s.entries[s.depth - 1];
  if (entry.arg_count > 0) RemoveArguments(entry.name.view(), entry.arg_count);
  if (!SetPosition(entry.return_pos)) lang::Abort(lang::kReturnLost);
  --s.depth;
  TraceSubReturn(s.depth);
}

void CmdEndExec() { EndLevel(); }

void CmdStop() {
  if (g_run.word_count < 2) {
    g_engine.stop_label.clear();
    return;
  }
  Text label = UpperCase(SubstitutedArg(2).view());
  g_engine.stop_label = label.empty() ? label : WithColon(label);
}

void CmdCancel() {
  g_run.cancel_all = g_run.word_count >= 2 && UpperCase(SubstitutedArg(2).view()) == "ALL";
}

void CmdHalt() {
  if (g_run.word_count >= 2)
    g_run.exit_code = static_cast<std::uint16_t>(IntegerArg(2, lang::kNotANumber));
  TraceExit("halt", g_run.exit_code);
  g_run.cancel_all = true;
  while (g_engine.level > 0) EndLevel();
  platform::SnapshotEnd();
  platform::SetCursorShape(platform::CursorShape::Normal);
  EraseFullScreenWindow();
  io::CloseAllChannels(true);
  platform::Exit(g_run.exit_code);
}

void CmdReturnCode() {
  g_run.exit_code =
      g_run.word_count < 2 ? 0 : static_cast<std::uint16_t>(IntegerArg(2, lang::kNotANumber));
}

bool WantsJump(int n) {
  if (g_run.word_count < n) return true;
  return UpperCase(SubstitutedArg(n).view()) != "N";
}

void JumpToOutcome(std::string_view label, bool jump) {
  if (!jump) return;
  SetCurrentLine(GotoLine(label));
  g_run.words = lang::SplitWords(g_run.current_line.view(), g_run.delimiter);
  g_run.words_split = true;
  g_run.word_count = 2;
  CmdGoto();
}

// The labels are looked up from the texts themselves: a text the user typed,
// read back as words of a "/GOTO" line, would change with its blanks, quotes
// and references which label the jump finds.
void JumpToEither(std::string_view first, std::string_view second) {
  SetCurrentLine(Text("/GOTO ") + first + " " + second);
  g_run.word_count = 3;
  if (!LookupLabel(JumpLabel(first, true).view(), JumpLabel(second, true).view())) lang::Abort(lang::kNoLabel);
  TraceJump();
}

}  // namespace engine
