// The words of the current command line, as command handlers read them:
// word 1 is the command word, word 2 the first argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/abort.h"
#include "engine/state.h"
#include "engine/tokenizer.h"
#include "vars/numbers.h"
#include "vars/substitute.h"

namespace engine {

using platform::Text;

// Number of words of the current command line (set by the dispatcher).
inline int ArgCount() { return g_run.word_count; }

// Word n of the current line as written.
inline Text Arg(int n) { return GetWord(g_run.current_line.view(), n); }

// Word n of the current line after substitution.
inline Text SubstitutedArg(int n) { return vars::Substitute(Arg(n).view()); }

// Word n after substitution as a whole number; aborts with code when it is
// not one.
inline std::int32_t IntegerArg(int n, std::string_view code) {
  std::optional<std::int32_t> v = vars::ParsePlainInteger(SubstitutedArg(n).view());
  if (!v) Abort(code);
  return *v;
}

}  // namespace engine
