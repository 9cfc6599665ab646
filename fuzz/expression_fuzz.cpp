// The expression evaluator: any text gives a status of 0 or 1 (a date or a
// time answers 0 with its day or second number, so the value is not checked).
#include <cstdlib>

#include "harness.h"
#include "vars/evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  FUZZ_GUARDED({
    vars::EvalResult r = vars::EvaluateExpression(fuzz::AsView(data, size));
    if (r.status != 0 && r.status != 1) std::abort();
  });
  return 0;
}
