// Control-flow commands. Every jump ends in "/GOTO", which finds its label
// through the label index of the running script.
#include "engine/control.h"
#include "lang/abort.h"
#include "lang/line.h"

#include <array>
#include <optional>
#include <string>

#include "engine/hooks.h"
#include "engine/run.h"
#include "engine/scripts.h"
#include "engine/state.h"
#include "engine/trace.h"
#include "io/channels.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "vars/args.h"
#include "vars/conditions.h"
#include "vars/fast_form.h"
#include "vars/numbers.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace engine {

namespace {

// The limit includes the colon, so a name written without one keeps only its first 79 characters.
constexpr std::size_t kLabelMax = 80;

Text Cut(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(s.size(), n))); }

// An empty label comes back as a bare ":", so a caller that means "no label" has to test for that
// itself.
Text WithColon(const Text& label) {
  if (!label.empty() && label[0] == ':') return label;
  Text with(":");
  with += label.view().substr(0, std::min(label.size(), kLabelMax - 1));
  return with;
}

// The name of argument k: the prefix and k in the picture "@@", its two
// digits written directly up to 99; for k -1 the name of their count, the
// prefix and "CNT".
Text ArgumentName(std::string_view prefix, int k) {
  Text name(prefix);
  if (k == -1) {
    name += "CNT";
  } else if (k >= 0 && k <= 99) {
    name += static_cast<char>('0' + k / 10);
    name += static_cast<char>('0' + k % 10);
  } else {
    name += vars::FormatNumberPicture("@@", k).view();
  }
  return name;
}

}  // namespace

void StoreArguments(std::string_view prefix, int first_word, int last_word) {
  for (int w = first_word; w <= last_word; ++w) {
    int k = w - first_word + 1;
    if (!vars::SetText(ArgumentName(prefix, k).view(), vars::SubstitutedArg(w).view()))
      lang::Abort(lang::kArgumentNotStored);
  }
}

// Last made, first removed: the store then frees their places at its end.
void RemoveArguments(std::string_view prefix, int count) {
  vars::Remove(ArgumentName(prefix, -1).view());
  for (int k = count; k >= 1; --k) vars::Remove(ArgumentName(prefix, k).view());
}

Text GotoLine(std::string_view label) {
  Text line("/GOTO");
  line.push_back(g_line.delimiter);
  line += label;
  return line;
}

Text JumpLabel(std::string_view name, bool upper) {
  Text label = Cut(name, kLabelMax);
  if (upper) platform::UpperCaseInPlace(label);
  return WithColon(label);
}

namespace {

// The label a false "/IF" jumps to when it names none.
constexpr std::string_view kEndIf = "ENDIF";

// "/GOTO LABEL": one label written as it stands, upper-cased, no second one.
bool MakeGotoForm(vars::FastForm& f) {
  const std::optional<std::string_view> label = lang::WrittenArg(2);
  if (g_line.word_count != 2 || !label || !vars::SubstitutesToItself(*label)) return false;
  f.label = JumpLabel(*label, true).str();
  f.jump = true;
  return true;
}

[[gnu::noinline]] bool FindTargetAnew(vars::FastForm& f);

// Where the form's label leads: looked up once for the label index and the
// position it is jumped from. A windowed script's label lines are read
// from its file at each lookup, where a change of the file shows: its
// labels are looked up every time, as by the general code. False when no
// such label exists.
inline bool KnownTarget(vars::FastForm& f) {
  const EngineState& e = g_engine;
  if (f.found && f.found_epoch == e.label_epoch && f.found_here == e.file.pos && !e.file.windowed) return true;
  return FindTargetAnew(f);
}

// The lookup when the kept one no longer holds.
bool FindTargetAnew(vars::FastForm& f) {
  EngineState& e = g_engine;
  const JumpTarget t = FindJumpTarget(f.label, "");
  if (!t.found) return false;
  f.found = true;
  f.found_epoch = e.label_epoch;
  f.found_here = e.file.pos;
  f.found_pos = t.pos;
  f.found_forward = t.forward;
  return true;
}

// The jump of a "/GOTO" by its fast form.
inline void JumpByForm(vars::FastForm& f) {
  if (!KnownTarget(f) || !TakeJump({true, f.found_pos, f.found_forward})) lang::Abort(lang::kNoLabel);
  if (Tracing()) TraceJump();
}

}  // namespace

void CmdGoto() {
  if (vars::FastForm* f = vars::CachedForm(MakeGotoForm); f && !vars::SubstitutionWatched()) {
    JumpByForm(*f);
    vars::CountFastRun(vars::FastRun::Goto);
    return;
  }
  const bool upper = UpperCase(lang::Arg(4).view()) != "ASIS";
  Text scratch;
  Text a = JumpLabel(vars::SubstitutedArgView(2, scratch), upper);
  Text b = JumpLabel(vars::SubstitutedArgView(3, scratch), upper);
  if (g_line.word_count < 3) b.clear();  // no second label: it matches nothing
  if (!LookupLabel(a.view(), b.view())) lang::Abort(lang::kNoLabel);
  TraceJump();
}

namespace {

// The condition of "/IF" and "/UNTIL" (word 2), compared as written with
// "ASIS" as word 4.
bool ConditionHolds() {
  vars::CaseMode mode = g_line.word_count >= 4 && UpperCase(lang::Arg(4).view()) == "ASIS"
                            ? vars::CaseMode::AsWritten
                            : vars::CaseMode::IgnoreCase;
  Text spare;
  return vars::EvaluateCondition(lang::ArgView(2, spare), mode) == 1;
}

// A condition of two numbers, compared as written or not alike.
bool MakeConditionForm(vars::FastForm& f) {
  const std::optional<std::string_view> condition = lang::WrittenArg(2);
  return condition && vars::CompileCondition(*condition, g_line.delimiter, f.Parts().condition);
}

// The jump of a line rewritten as "/GOTO" and a label: the line and its
// words, kept when "/GOTO" reads it as two words, the label its word 2
// unchanged; "/GOTO" then looks up the label with a colon, upper-cased, and
// no second one.
void MakeJumpForm(std::string_view target, vars::FastForm& f) {
  const Text line = GotoLine(target);
  f.Parts().goto_words = lang::SplitWords(line.view(), g_line.delimiter);
  if (f.Parts().goto_words.count != 2 || f.Parts().goto_words.kept != 2) return;
  const lang::WordPlace& p = f.Parts().goto_words.spans[1];
  const std::string_view label = line.view().substr(p.start, p.size);
  if (label != target || !vars::SubstitutesToItself(label)) return;
  f.Parts().goto_line = line.str();
  f.label = JumpLabel(label, true).str();
  f.jump = true;
}

// A false "/IF" rewrites its line as "/GOTO" and its label (word 3,
// substituted and upper-cased, else "ENDIF") and runs it. With a label
// written as it stands, that line is the same each time; its form is kept
// when "/GOTO" reads it as two words, the label its word 2 unchanged.
// "/GOTO" then looks up the label with a colon, upper-cased, and no second
// one.
bool MakeIfForm(vars::FastForm& f) {
  if (!MakeConditionForm(f)) return false;
  Text target(kEndIf);
  if (g_line.word_count >= 3) {
    const Text word = lang::Arg(3);
    if (!word.empty()) {
      if (!vars::SubstitutesToItself(word.view())) return true;
      target = UpperCase(word.view());
    }
  }
  MakeJumpForm(target.view(), f);
  return true;
}

// What "/IF" does once its condition is known: a false one jumps.
void IfOutcome(bool holds) {
  if (holds) return;
  Text spare;
  Text target(kEndIf);
  if (g_line.word_count >= 3 && !lang::Arg(3).empty()) target = UpperCase(vars::SubstitutedArgView(3, spare));
  JumpToOutcome(target.view(), true);
}

// What "/UNTIL" inside a loop does once its condition is known: a false
// one repeats the loop.
void UntilOutcome(bool holds) {
  auto& loops = g_engine.loops;
  if (holds)
    loops.pop_back();
  else if (!SetPosition(loops.back().start))
    lang::Abort(lang::kLoopLost);
  else if (Tracing())
    TraceLoop();
}

}  // namespace

void CmdIf() {
  if (vars::FastForm* f = vars::CachedForm(MakeIfForm)) {
    const int holds = vars::EvaluateCompiled(f->parts->condition, g_line.delimiter);
    if (holds >= 0) {
      if (holds == 1 || !f->jump) {
        vars::CountFastRun(vars::FastRun::If);
        IfOutcome(holds == 1);
      } else {
        vars::CountFastRun(vars::FastRun::IfJump);
        // The current line shows the jump as the general code leaves it.
        SetKeptJumpLine(f->parts->goto_line, f->parts->goto_words);
        JumpByForm(*f);
      }
      return;
    }
  }
  IfOutcome(ConditionHolds());
}

void CmdUntil() {
  // "/UNTIL" outside a loop does nothing, whatever its words: its count is
  // checked here, after that test.
  if (g_engine.loops.empty()) return;
  if (g_line.word_count < 2) lang::Abort(lang::kMissingWord);
  if (vars::FastForm* f = vars::CachedForm(MakeConditionForm)) {
    const int holds = vars::EvaluateCompiled(f->parts->condition, g_line.delimiter);
    if (holds >= 0) {
      vars::CountFastRun(vars::FastRun::Until);
      UntilOutcome(holds == 1);
      return;
    }
  }
  UntilOutcome(ConditionHolds());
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
    Text w = UpperCase(lang::ScriptWord(line.view(), 1).view());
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

namespace {

constexpr std::size_t kEntryNameMax = 40;

// "/GOSUB LABEL ARGS": the label written as it stands. The entry's name,
// the label looked up and the arguments' names are made once; the
// arguments are substituted at each run.
bool MakeGosubForm(vars::FastForm& f) {
  const std::optional<std::string_view> label = lang::WrittenArg(2);
  if (!label || !vars::SubstitutesToItself(*label)) return false;
  const Text name = Cut(*label, kEntryNameMax);
  f.Parts().entry_name = name.str();
  f.label = WithColon(UpperCase(*label)).str();
  if (g_line.word_count > 2) {
    for (int k = 1; k <= g_line.word_count - 2; ++k) {
      f.Parts().arg_names.push_back(vars::PrepareName(ArgumentName(name.view(), k)));
      const std::optional<std::string_view> word = lang::WrittenArg(k + 2);
      f.Parts().arg_words.push_back(
          {word && vars::LoneReference(*word) ? std::string(word->substr(1)) : std::string(), {}});
    }
    f.Parts().arg_names.push_back(vars::PrepareName(ArgumentName(name.view(), -1)));
  }
  return true;
}

}  // namespace

void CmdGosub() {
  EngineState& e = g_engine;
  SubroutineStack& s = *e.subs;
  if (s.depth >= 10) lang::Abort(lang::kGosubTooDeep);
  vars::FastForm* f = vars::CachedForm(MakeGosubForm);
  if (f && (vars::SubstitutionWatched() ||
            f->parts->arg_names.size() !=
                static_cast<std::size_t>(g_line.word_count > 2 ? g_line.word_count - 1 : 0)))
    f = nullptr;
  ++s.depth;
  SubroutineEntry& entry = s.entries[s.depth - 1];
  entry.return_pos = CurrentPosition();
  if (f)
    entry.name.assign(f->parts->entry_name);
  else
    entry.name = Cut(vars::SubstitutedArg(2).view(), kEntryNameMax);
  entry.arg_count = g_line.word_count - 2;
  entry.arg_names.clear();
  if (entry.arg_count > 0) {
    if (f) {
      Text scratch;
      for (int k = 1; k <= entry.arg_count; ++k) {
        // A reference alone is read through its bound place.
        vars::ReferenceWord& w = f->parts->arg_words[k - 1];
        if (!w.name.empty()) scratch = vars::LoneReferenceValue(vars::FindBound(w.name, w.bound));
        const std::string_view value =
            w.name.empty() ? vars::SubstitutedArgView(k + 2, scratch) : scratch.view();
        if (!vars::SetText(f->parts->arg_names[k - 1], value)) lang::Abort(lang::kArgumentNotStored);
      }
      if (!vars::SetNumber(f->parts->arg_names.back(), g_line.word_count - 1))
        lang::Abort(lang::kArgumentCountNotStored);
      entry.arg_names = f->parts->arg_names;
    } else {
      StoreArguments(entry.name.view(), 3, g_line.word_count);
      if (!vars::SetNumber(ArgumentName(entry.name.view(), -1).view(), g_line.word_count - 1))
        lang::Abort(lang::kArgumentCountNotStored);
    }
  }
  if (f) {
    if (!KnownTarget(*f) || !TakeJump({true, f->found_pos, f->found_forward})) lang::Abort(lang::kNoLabel);
    vars::CountFastRun(vars::FastRun::Gosub);
  } else {
    Text label = WithColon(UpperCase(vars::SubstitutedArg(2).view()));
    if (!LookupLabel(label.view(), "")) lang::Abort(lang::kNoLabel);
  }
  TraceGosub(s.depth);
}

void CmdReturn() {
  SubroutineStack& s = *g_engine.subs;
  if (s.depth == 0) return;
  const SubroutineEntry& entry = s.entries[s.depth - 1];
  // Last made, first removed, as RemoveArguments does.
  if (!entry.arg_names.empty()) {
    for (auto k = entry.arg_names.rbegin(); k != entry.arg_names.rend(); ++k) vars::Remove(*k);
  } else if (entry.arg_count > 0) {
    RemoveArguments(entry.name.view(), entry.arg_count);
  }
  if (!SetPosition(entry.return_pos)) lang::Abort(lang::kReturnLost);
  --s.depth;
  TraceSubReturn(s.depth);
}

void CmdEndExec() { EndLevel(); }

void CmdStop() {
  if (g_line.word_count < 2) {
    g_engine.stop_label.clear();
    return;
  }
  Text label = UpperCase(vars::SubstitutedArg(2).view());
  g_engine.stop_label = label.empty() ? label : WithColon(label);
}

void CmdCancel() {
  g_run.cancel_all = g_line.word_count >= 2 && UpperCase(vars::SubstitutedArg(2).view()) == "ALL";
}

void CmdHalt() {
  if (g_line.word_count >= 2)
    g_run.exit_code = static_cast<std::uint16_t>(vars::IntegerArg(2, lang::kNotANumber));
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
      g_line.word_count < 2 ? 0 : static_cast<std::uint16_t>(vars::IntegerArg(2, lang::kNotANumber));
}

namespace {

// The jumps to outcome labels taken last (the "SEARCHOK" of a loop of
// searches), each kept as the form of a false "/IF" keeps its jump, with
// the delimiter its words were split under.
struct OutcomeJump {
  char delimiter = 0;
  vars::FastForm form;
};
std::array<OutcomeJump, 4> g_outcome_jumps;
std::size_t g_outcome_next = 0;

}  // namespace

void JumpToOutcome(std::string_view label, bool jump) {
  if (!jump) return;
  const bool watched = vars::SubstitutionWatched();
  if (!watched) {
    for (OutcomeJump& o : g_outcome_jumps) {
      if (o.form.jump && o.delimiter == g_line.delimiter &&
          std::string_view(o.form.parts->goto_line).substr(6) == label) {
        vars::CountFastRun(vars::FastRun::Goto);
        SetJumpLine(o.form.parts->goto_line, o.form.parts->goto_words);
        JumpByForm(o.form);
        return;
      }
    }
  }
  const Text line = GotoLine(label);
  SetJumpLine(line.view(), lang::SplitWords(line.view(), g_line.delimiter));
  if (!watched) {
    OutcomeJump& o = g_outcome_jumps[g_outcome_next++ % g_outcome_jumps.size()];
    o = OutcomeJump{g_line.delimiter, {}};
    MakeJumpForm(label, o.form);
  }
  CmdGoto();
}

// The labels are looked up from the texts themselves: a text the user typed,
// read back as words of a "/GOTO" line, would change with its blanks, quotes
// and references which label the jump finds.
void JumpToEither(std::string_view first, std::string_view second) {
  SetCurrentLine(Text("/GOTO ") + first + " " + second);
  if (!LookupLabel(JumpLabel(first, true).view(), JumpLabel(second, true).view())) lang::Abort(lang::kNoLabel);
  TraceJump();
}

namespace {

constexpr lang::CommandRow kRows[] = {
    {"/GOTO", CmdGoto, 1, {{lang::Role::Label, lang::Role::Label}, "jumps to it"}},
    {"/GOSUB", CmdGosub, 2, {{lang::Role::Call}, "calls it"}},
    {"/RETURN", CmdReturn, 1},
    {"/IF", CmdIf, 2, {{lang::Role::None, lang::Role::Label}, "jumps to it when its condition fails"}},
    {"/UNTIL", CmdUntil, 2, {}, lang::kHandlerChecks},
    {"/REPEAT", CmdRepeat, 1},
    {"/ENDEXEC", CmdEndExec, 1},
    {"/STOP", CmdStop, 1, {{lang::Role::Label}, "names it for a stop at a page prompt"}},
    {"/CANCEL", CmdCancel, 1},
    {"/HALT", CmdHalt, 1},
    {"/RETURNCODE", CmdReturnCode, 1},
    {"/VANO", CmdVano, 1},
};

}  // namespace

std::span<const lang::CommandRow> ControlCommands() { return kRows; }

}  // namespace engine
