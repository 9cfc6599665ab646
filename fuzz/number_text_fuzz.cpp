// Number text: a picture and a value (the input's first eight bytes), the
// default form of the value read back by the evaluator as the same number
// (to its ten decimals), and whole numbers read back from what they write.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness.h"
#include "vars/evaluator.h"
#include "vars/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  std::string_view picture = fuzz::AsView(data + sizeof value, size - sizeof value);
  vars::FormatNumberPicture(picture, value);
  platform::Text text = vars::FormatNumber(value);
  if (std::isfinite(value) && std::fabs(value) < 1e9) {
    vars::EvalResult back = vars::EvaluateExpression(text.view());
    if (back.status != 1 || std::fabs(back.value - value) > 1e-9 * std::max(1.0, std::fabs(value)))
      std::abort();
  }
  // The rest of the input as a whole number: what it reads must be written
  // back and read again as the same number.
  if (std::optional<std::int32_t> v = vars::ParsePlainInteger(picture)) {
    std::optional<std::int32_t> again = vars::ParsePlainInteger(std::to_string(*v));
    if (!again || *again != *v) std::abort();
  }
  return 0;
}
