// Substitution of an argument against the fixture store: variable
// references, character codes, built-in names, inline functions and the
// picker forms (answered by the harness's picker). A text without any of the
// characters that start a form, and not in quotes, comes back unchanged.
#include <cstdlib>

#include "harness.h"
#include "vars/substitute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  std::string_view in = fuzz::AsView(data, size);
  FUZZ_GUARDED({
    platform::Text out = vars::Substitute(in);
    bool plain = in.find_first_of("%~@${\\\"") == std::string_view::npos && in.size() <= 254;
    if (plain && out.view() != in) std::abort();
  });
  return 0;
}
