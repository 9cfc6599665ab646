// Operation records. A record is made only where each of its steps is
// what the handler's general road does with the same words; at run time it
// checks what may have changed since and hands back to the handler when
// it cannot be sure.
#include "engine/operations.h"

#include "engine/control.h"
#include "engine/scripts.h"
#include "engine/trace.h"
#include "vars/commands.h"
#include "vars/substitute.h"

namespace engine {

namespace {

// A false "/IF" rewrites its line as "/GOTO" and its label (word 3,
// substituted and upper-cased, else "ENDIF") and runs it. With a label
// written as it stands, that line is the same each time; it is kept when
// "/GOTO" reads it as two words, the label its word 2 unchanged. "/GOTO"
// then looks up the label with a colon, upper-cased, and no second one.
void CompileJump(Operation& op) {
  const std::string_view line = g_run.current_line.view();
  Text target("ENDIF");
  if (g_run.words.count >= 3) {
    const Text word = lang::WordOf(line, g_run.words, 3);
    if (!word.empty()) {
      if (!vars::SubstitutesToItself(word.view())) return;
      target = UpperCase(word.view());
    }
  }
  const Text line_then = GotoLine(target.view());
  op.goto_words = lang::SplitWords(line_then.view(), g_run.delimiter);
  if (op.goto_words.count != 2 || op.goto_words.kept != 2) return;
  const lang::WordPlace& p = op.goto_words.spans[1];
  const std::string_view label = line_then.view().substr(p.start, p.size);
  if (label != target.view() || !vars::SubstitutesToItself(label)) return;
  op.goto_line = line_then.str();
  op.label = JumpLabel(label, true).str();
  op.jump = true;
}

// Where the record's label leads: looked up once for the label index and
// the position it is jumped from. A windowed script's label lines are read
// from its file at each lookup, where a change of the file shows: its
// labels are looked up every time, as by the general road. False when no
// such label exists.
bool KnownTarget(Operation& op) {
  EngineState& e = g_engine;
  if (op.found && op.found_epoch == e.label_epoch && op.found_here == e.file.pos && !e.file.windowed) return true;
  const JumpTarget t = FindJumpTarget(op.label, "");
  if (!t.found) return false;
  op.found = true;
  op.found_epoch = e.label_epoch;
  op.found_here = e.file.pos;
  op.found_pos = t.pos;
  op.found_forward = t.forward;
  return true;
}

// The jump of a false "/IF" by its record: the line is rewritten, and the
// label looked up, as "/GOTO" does it.
void Jump(Operation& op) {
  // The current line shows the jump as the general road leaves it.
  g_run.current_line.assign(op.goto_line);
  g_run.prepared = nullptr;
  g_run.words = op.goto_words;
  g_run.words_split = true;
  g_run.word_count = 2;
  if (!KnownTarget(op) || !TakeJump({true, op.found_pos, op.found_forward})) lang::Abort(lang::kNoLabel);
  TraceJump();
}

}  // namespace

std::uint16_t CompileOperation(const CommandEntry& c) {
  const std::string_view line = g_run.current_line.view();
  const lang::Words& w = g_run.words;
  auto word = [&](int n) { return line.substr(w.spans[n - 1].start, w.spans[n - 1].size); };
  Operation op;
  if (c.handler == vars::CmdIncDec) {
    // "/INC NAME": a step of one to a variable named as written.
    if (w.count != 2 || w.kept != 2 || !vars::SubstitutesToItself(word(2))) return PreparedLine::kNoOperation;
    op.kind = Operation::Kind::Step;
    op.step = c.word == "/DEC" ? -1 : 1;
    op.name = std::string(word(2));
  } else if (c.handler == CmdIfUntil) {
    if (w.count < 2 || w.kept < 2 || !vars::CompileCondition(word(2), g_run.delimiter, op.condition))
      return PreparedLine::kNoOperation;
    op.kind = Operation::Kind::Test;
    op.until = c.word == "/UNTIL";
    if (!op.until) CompileJump(op);
  } else if (c.handler == CmdGoto) {
    // "/GOTO LABEL": one label, upper-cased, no second one.
    if (w.count != 2 || w.kept != 2 || !vars::SubstitutesToItself(word(2))) return PreparedLine::kNoOperation;
    op.kind = Operation::Kind::Goto;
    op.label = JumpLabel(word(2), true).str();
  } else {
    return PreparedLine::kNoOperation;
  }
  EngineState& e = g_engine;
  if (!e.free_operations.empty()) {
    const std::uint16_t k = e.free_operations.back();
    e.free_operations.pop_back();
    e.operations[k] = std::move(op);
    return k;
  }
  if (e.operations.size() >= PreparedLine::kOperationsMax) return PreparedLine::kNoOperation;
  e.operations.push_back(std::move(op));
  return static_cast<std::uint16_t>(e.operations.size() - 1);
}

bool RunOperation(Operation& op) {
  if (op.kind == Operation::Kind::Goto) {
    if (vars::SubstitutionWatched()) return false;
    if (!KnownTarget(op) || !TakeJump({true, op.found_pos, op.found_forward})) lang::Abort(lang::kNoLabel);
    TraceJump();
    return true;
  }
  if (op.kind == Operation::Kind::Step) {
    if (vars::SubstitutionWatched()) return false;
    vars::Variable* v = vars::FindBound(op.name, op.bound);
    if (!v || v->kind != vars::VariableKind::Number) return false;
    v->number += op.step;
    return true;
  }
  // "/UNTIL" outside a loop does nothing, before its condition is read.
  if (op.until && g_engine.loops.empty()) return true;
  const int holds = vars::EvaluateCompiled(op.condition, g_run.delimiter);
  if (holds < 0) return false;
  if (op.until) UntilOutcome(holds == 1);
  else if (holds == 1 || !op.jump) IfOutcome(holds == 1);
  else Jump(op);
  return true;
}

}  // namespace engine
