// The words of the current command line, as the presentation commands read
// them: word 1 is the command word, word 2 the first argument.
#pragma once

#include "engine/state.h"
#include "engine/tokenizer.h"
#include "vars/substitute.h"

namespace screen {

using platform::Text;

// Number of words of the current command line (set by the dispatcher).
inline int ArgCount() { return engine::g_run.word_count; }

// Word n of the current line as written.
inline Text Arg(int n) { return engine::GetWord(engine::g_run.current_line.view(), n); }

// Word n of the current line after substitution.
inline Text SubstitutedArg(int n) { return vars::Substitute(Arg(n).view()); }

}  // namespace screen
