// The substituted and numeric arguments of the current line.
#include "vars/args.h"

#include <optional>

#include "lang/abort.h"
#include "platform/cp437.h"
#include "vars/numbers.h"
#include "vars/substitute.h"

namespace vars {

using platform::Text;

// A split word is substituted where it stands in the line, without a copy.
Text SubstitutedArg(int n) {
  if (std::optional<std::string_view> w = lang::WrittenArg(n)) return Substitute(*w);
  return Substitute(lang::Arg(n).view());
}

std::string_view SubstitutedArgView(int n, Text& scratch) {
  if (std::optional<std::string_view> w = lang::WrittenArg(n)) {
    if (SubstitutesToItself(*w)) return *w;
    scratch = Substitute(*w);
  } else {
    scratch = Substitute(lang::Arg(n).view());
  }
  return scratch.view();
}

std::int32_t IntegerArg(int n, lang::AbortCode code) {
  std::optional<std::int32_t> v = ParsePlainInteger(SubstitutedArg(n).view());
  if (!v) lang::Abort(code);
  return *v;
}

bool WantsJump(int n) {
  if (lang::g_line.word_count < n) return true;
  return platform::UpperCase(SubstitutedArg(n).view()) != "N";
}

}  // namespace vars
