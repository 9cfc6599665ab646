// The variable commands "/SET", "/MATH", "/INC", "/DEC", "/SUBST", "/CLEAR"
// and "/PARSE". Each reads its arguments as words of the current line (word 1
// is the command word) and substitutes them, except the character of
// "/PARSE", which is taken as written. Text positions count from 1.
#include "vars/commands.h"
#include "vars/results.h"

#include <algorithm>

#include "lang/abort.h"
#include "lang/line.h"
#include "platform/cp437.h"
#include "vars/args.h"
#include "vars/evaluator.h"
#include "vars/fast_form.h"
#include "vars/numbers.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace vars {

namespace {

// "/SET NAME VALUE": NAME written as it stands.
bool MakeSetForm(FastForm& f) {
  const std::optional<std::string_view> name = lang::WrittenArg(2);
  if (!name || !SubstitutesToItself(*name)) return false;
  f.name = std::string(*name);
  const std::optional<std::string_view> value = lang::WrittenArg(3);
  if (value && LoneReference(*value)) f.value.name = value->substr(1);
  return true;
}

}  // namespace

void CmdSet() {
  Text name_scratch, value_scratch;
  // The fast form: a text variable that exists, found by its bound place;
  // a reference alone as its value read through its bound place too.
  if (FastForm* f = CachedForm(MakeSetForm); f && !SubstitutionWatched()) {
    std::string_view value;
    if (!f->value.name.empty()) {
      value_scratch = LoneReferenceValue(FindBound(f->value.name, f->value.bound));
      value = value_scratch.view();
    } else {
      value = SubstitutedArgView(3, value_scratch);
    }
    Variable* v = FindBound(f->name, f->bound);
    if (v && v->kind == VariableKind::Text) {
      CountFastRun(FastRun::Set);
      v->text.assign(value.data(), value.size());
      return;
    }
    if (!SetText(f->name, value)) lang::Abort(lang::kSetNotStored);
    return;
  }
  std::string_view name = SubstitutedArgView(2, name_scratch);
  if (!SetText(name, SubstitutedArgView(3, value_scratch))) lang::Abort(lang::kSetNotStored);
}

namespace {

// "/MATH NAME EXPRESSION": NAME written as it stands, the expression read
// once.
bool MakeMathForm(FastForm& f) {
  const std::optional<std::string_view> name = lang::WrittenArg(2);
  const std::optional<std::string_view> expression = lang::WrittenArg(3);
  if (lang::ArgCount() != 3 || !name || !expression || !SubstitutesToItself(*name)) return false;
  if (!CompileExpression(*expression, f.Parts().expression)) return false;
  f.name = std::string(*name);
  return true;
}

}  // namespace

// A failed evaluation stores its value all the same: 0, or a date's day number.
void CmdMath() {
  // The fast form: the expression's parse run over its references' values,
  // when they give what its substituted text gives.
  if (FastForm* f = CachedForm(MakeMathForm); f && !SubstitutionWatched()) {
    if (const std::optional<EvalResult> r = EvaluateCompiled(f->parts->expression)) {
      CountFastRun(FastRun::Math);
      Variable* v = FindBound(f->name, f->bound);
      if (v && v->kind == VariableKind::Number)
        v->number = r->value;
      else if (!SetNumber(f->name, r->value))
        lang::Abort(lang::kMathNotStored);
      return;
    }
  }
  Text name_scratch, value_scratch;
  std::string_view name = SubstitutedArgView(2, name_scratch);
  EvalResult r = EvaluateExpression(SubstitutedArgView(3, value_scratch));
  if (!SetNumber(name, r.value)) lang::Abort(lang::kMathNotStored);
}

namespace {

// "/INC NAME", "/DEC NAME": a step of one to a variable named as written.
bool MakeStepForm(FastForm& f) {
  const std::optional<std::string_view> name = lang::WrittenArg(2);
  if (lang::ArgCount() != 2 || !name || !SubstitutesToItself(*name)) return false;
  f.name = std::string(*name);
  return true;
}

// "/INC" steps up, "/DEC" down.
void Step(bool down) {
  // The fast form: a number variable that exists, changed in place.
  if (FastForm* f = CachedForm(MakeStepForm); f && !SubstitutionWatched()) {
    Variable* v = FindBound(f->name, f->bound);
    if (v && v->kind == VariableKind::Number) {
      v->number += down ? -1 : 1;
      CountFastRun(down ? FastRun::Dec : FastRun::Inc);
      return;
    }
  }
  double step = 1;
  Text scratch;
  if (lang::ArgCount() >= 3) {
    EvalResult r = EvaluateExpression(SubstitutedArgView(3, scratch));
    if (r.status == 1) step = r.value;
  }
  std::string_view name = SubstitutedArgView(2, scratch);
  Variable* v = FindVariableToChange(name);
  if (v && v->kind != VariableKind::Number) lang::Abort(lang::kStepOfText);
  if (down) step = -step;
  if (v)
    v->number += step;
  else
    SetNumber(name, 0 + step);  // a new variable starts from 0 (and -0 becomes 0)
}

}  // namespace

void CmdInc() { Step(false); }
void CmdDec() { Step(true); }

void CmdSubst() {
  Text source = SubstitutedArg(3);
  Text find = SubstitutedArg(4);
  Text replacement = SubstitutedArg(5);
  int start = 1;
  if (lang::ArgCount() >= 6) {
    start = std::max(IntegerArg(6, lang::kSubstStartNotNumber), 1);
  }
  std::size_t found = std::string_view::npos;
  if (!find.empty() && static_cast<std::size_t>(start) <= source.size())
    found = source.view().find(find.view(), static_cast<std::size_t>(start) - 1);
  int p = 0;
  if (found != std::string_view::npos) {
    p = static_cast<int>(found) + 1;
    Text result(source.view().substr(0, found));
    result += replacement.view();
    result += source.view().substr(found + find.size());
    source = result;
  }
  if (!SetNumber(kStrPos, p)) lang::Abort(lang::kVariableNotStored);
  if (!SetText(SubstitutedArg(2).view(), source.view())) lang::Abort(lang::kResultNotStored);
}

void CmdClear() {
  if (lang::ArgCount() < 2) {
    ClearAll();
    return;
  }
  Text arg = platform::UpperCase(SubstitutedArg(2).view());
  if (arg == "ALL")
    ClearAll();
  else if (arg == "CURRENT")
    ClearGroup(g_store.current_group.view());
  else
    Remove(arg.view());
}

void CmdParse() {
  Text word = lang::Arg(2);
  if (lang::ArgCount() >= 2 && !word.empty())
    lang::SetDelimiter(word[0]);
  else
    lang::ResetDelimiter();
}

namespace {

constexpr lang::CommandRow kRows[] = {
    {"/SET", CmdSet, 1, {{lang::Role::TextVar}}},
    {"/MATH", CmdMath, 3, {{lang::Role::NumberVar}}},
    // "/INC" and "/DEC" store numbers too, but are no NumberVar: the checker
    // reports one of a variable that only "/SET" stores ("inc-of-text").
    {"/INC", CmdInc, 1},
    {"/DEC", CmdDec, 1},
    {"/SUBST", CmdSubst, 5},
    {"/PARSE", CmdParse, 1},
    {"/CLEAR", CmdClear, 1},
};

}  // namespace

std::span<const lang::CommandRow> Commands() { return kRows; }

}  // namespace vars
