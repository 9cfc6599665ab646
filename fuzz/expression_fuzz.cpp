// The expression evaluator: any text gives a status of 0 or 1 (a date
// answers 0 with its day number, so the value is not checked),
// and a number in parentheses, or negated, is the same number.
#include <cmath>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "vars/dates.h"
#include "vars/evaluator.h"

namespace {

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The date check comes before arithmetic: a text that reads as a date is one.
bool IsDate(const std::string& text) { return vars::ParseDate(text).has_value(); }

// Few enough tokens that three more cannot fill the parser's stack of 20:
// every token but a number takes at least one character that is no digit.
bool FewTokens(std::string_view text) {
  int others = 0;
  for (char c : text) others += !((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e' || c == ' ');
  return others <= 7;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  FUZZ_GUARDED({
    vars::EvalResult r = vars::EvaluateExpression(fuzz::AsView(data, size));
    if (r.status != 0 && r.status != 1) std::abort();
    // The evaluator reads 79 characters: the longer form must fit.
    if (r.status == 1 && size <= 76 && FewTokens(fuzz::AsView(data, size))) {
      std::string text(fuzz::AsView(data, size));
      // The parentheses and the minus also separate date fields, and only
      // the first 21 characters are looked at for a date: the longer form
      // may read as a date where the text did not.
      std::string group = "(" + text + ")", negation = "-(" + text + ")";
      vars::EvalResult grouped = vars::EvaluateExpression(group);
      if (!IsDate(group) && (grouped.status != 1 || !Same(grouped.value, r.value))) std::abort();
      vars::EvalResult negated = vars::EvaluateExpression(negation);
      if (!IsDate(negation) && (negated.status != 1 || !Same(negated.value, -r.value))) std::abort();
    }
  });
  return 0;
}
