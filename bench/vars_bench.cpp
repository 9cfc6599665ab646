// Substitution of a display line and "/MATH" of a long expression, with a
// store of the size a typical script keeps, and of ten and a hundred times
// more variables (the time of a lookup does not grow with them).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/line.h"
#include "vars/commands.h"
#include "vars/evaluator.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace {

// Twenty variables, the ones used by the benchmarks among the last.
void FillStore(int extra) {
  vars::Init();
  vars::SetCurrentGroup("BENCH.SCR");
  for (int i = 0; i < extra; ++i) vars::SetText("FILLER" + std::to_string(i), "some value");
  vars::SetText("TITLE", "Dr.");
  vars::SetText("NAME", "Smith");
  vars::SetText("ITEM", "toolbox");
  vars::SetNumber("PRICE", 49.95);
  vars::SetNumber("QTY", 3);
}

constexpr std::string_view kDisplayLine =
    "Dear %TITLE %NAME, your %ITEM(L10) x %QTY costs %PRICE(###.##), @MATH(%PRICE*%QTY*1.2)(####.##) with tax.";

void BM_SubstituteDisplayLine(benchmark::State& state) {
  FillStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vars::Substitute(kDisplayLine));
}
BENCHMARK(BM_SubstituteDisplayLine)->Arg(15)->Arg(100)->Arg(1000)->Arg(10000);

void BM_SubstitutePlainLine(benchmark::State& state) {
  FillStore(15);
  for (auto _ : state)
    benchmark::DoNotOptimize(vars::Substitute("A line of text without any references at all."));
}
BENCHMARK(BM_SubstitutePlainLine);

constexpr std::string_view kExpression = "(1+2)*3-4/5+6^2-SQRT(49)*8+9-10/2+ABS(-11)";

void BM_EvaluateExpression(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vars::EvaluateExpression(kExpression));
}
BENCHMARK(BM_EvaluateExpression);

void BM_MathCommand(benchmark::State& state) {
  FillStore(15);
  // The line as the dispatcher leaves it for the handler.
  engine::SetCurrentLine(platform::Text("/MATH RESULT ") + kExpression);
  engine::SplitCurrentLine(lang::kBlank);
  for (auto _ : state) vars::CmdMath();
}
BENCHMARK(BM_MathCommand);

void BM_MathCommandWithReferences(benchmark::State& state) {
  FillStore(15);
  engine::SetCurrentLine(platform::Text("/MATH RESULT (%QTY+2)*3-4/5+%PRICE^2-SQRT(49)*8+9-10/2+ABS(-11)"));
  engine::SplitCurrentLine(lang::kBlank);
  for (auto _ : state) vars::CmdMath();
}
BENCHMARK(BM_MathCommandWithReferences);

}  // namespace
