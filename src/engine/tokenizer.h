// The line tokenizer: words of a text under the process-wide delimiter.
//
// Blanks (or the delimiter set by "/PARSE") separate words, quotes keep
// blanks inside one word and are not part of it, parentheses group an
// expression into one word and stay part of it. Word numbers count from 1.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace engine {

using platform::Text;

struct Tokenizer {
  char delimiter = ' ';  // the word delimiter; a blank unless "/PARSE" set another
  Text command_tail;     // what followed the program's name on the command line
};

extern Tokenizer g_tokenizer;

// Word n (n >= 1) of the text without its enclosing quotes; empty when the
// text has fewer than n words.
Text GetWord(std::string_view text, int n);
int WordCount(std::string_view text);
void SetDelimiter(char c);
void ResetDelimiter();
const Text& CommandTail();
// The text without the blanks and control characters (codes 0 to 32) at
// both ends, as labels and the rest of an inline condition are taken.
std::string_view TrimBlanksAndControls(std::string_view s);

}  // namespace engine
