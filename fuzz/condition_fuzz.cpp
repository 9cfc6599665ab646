// Conditions, in both case modes. A condition whose operator word is no
// operator is a fatal script error; such inputs are passed over here, so the
// run explores the comparisons themselves. (A fatal error further in, such
// as "AND" between words that are not conditions, is caught by the
// harness's abort handler.) Besides, an operand compared with itself is equal to it, neither
// below nor above it.
#include <array>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "lang/words.h"
#include "platform/cp437.h"
#include "vars/conditions.h"
#include "vars/substitute.h"

namespace {

// The operator words of a condition (the evaluator's own table is private to
// its file).
constexpr std::array<std::string_view, 21> kOperators = {
    "EQ", "=",  "==", "NE", "<>", "!=",   "LT", "<",       ">",   "GT", "GE",
    ">=", "LE", "<=", "IN", "LK", "LIKE", "NL", "NOTLIKE", "AND", "OR"};

bool HasOperator(std::string_view condition) {
  if (condition.size() < 2) return false;
  std::string_view inner = condition.substr(1, condition.size() - 2);
  platform::Text op =
      platform::UpperCase(vars::Substitute(lang::GetWord(inner, 2, lang::kBlank).view()).view());
  for (std::string_view o : kOperators)
    if (o == op.view()) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Prepare();
  vars::CaseMode mode = data[0] & 1 ? vars::CaseMode::AsWritten : vars::CaseMode::IgnoreCase;
  std::string_view condition = fuzz::AsView(data + 1, size - 1);
  FUZZ_GUARDED({
    if (!HasOperator(condition)) return 0;
    int r = vars::EvaluateCondition(condition, mode);
    if (r != 0 && r != 1) std::abort();
    std::string_view inner = condition.substr(1, condition.size() - 2);
    platform::Text left = lang::GetWord(inner, 1, lang::kBlank);
    // A word that stays one word when written again.
    if (!left.empty() && left.size() < 120 && left.view().find_first_of(" \t\"'()") == std::string_view::npos) {
      std::string self = "(" + left.str() + " = " + left.str() + ")";
      if (vars::EvaluateCondition(self, mode) != 1) std::abort();
      self = "(" + left.str() + " < " + left.str() + ")";
      if (vars::EvaluateCondition(self, mode) != 0) std::abort();
    }
  });
  return 0;
}
