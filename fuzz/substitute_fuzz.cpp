// Substitution of an argument against the fixture store: variable
// references, character codes, built-in names, inline functions and the
// picker forms (answered by the wrapped picker).
#include "harness.h"
#include "vars/substitute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  FUZZ_GUARDED(vars::Substitute(fuzz::AsView(data, size)));
  return 0;
}
