// The word reader: the words of a text under a delimiter.
//
// Blanks (or the delimiter a script set with "/PARSE") separate words,
// quotes keep blanks inside one word and are not part of it, parentheses
// group an expression into one word and stay part of it. Word numbers count
// from 1. The reader is a pure function of its arguments: script lines are
// split with the delimiter in force, the program's own texts (the message
// file, the closing banner, the command tail) with the blank.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace lang {

using platform::Text;

// The delimiter of the program's own texts and of scripts that never set one.
inline constexpr char kBlank = ' ';

// Word n (n >= 1) of the text without its enclosing quotes; empty when the
// text has fewer than n words.
Text GetWord(std::string_view text, int n, char delimiter);
int WordCount(std::string_view text, char delimiter);
// The words of a text found in one scan: how many there are, and where the
// first kWordsKept of them lie, so that reading them again costs a copy.
inline constexpr int kWordsKept = 8;
struct WordPlace {
  std::uint16_t start = 0;
  std::uint16_t size = 0;
};
struct Words {
  char delimiter = kBlank;                    // the delimiter they were split with
  std::uint8_t kept = 0;                      // words with a place (none for a text beyond 65535)
  int count = 0;                              // WordCount of the text
  std::array<WordPlace, kWordsKept> spans{};  // word n at spans[n - 1]
};
Words SplitWords(std::string_view text, char delimiter);
// Word n of the text that was split: GetWord(text, n, words.delimiter).
Text WordOf(std::string_view text, const Words& words, int n);

// Where the quote or parenthesis opened (0-based) that the text leaves open
// at its end, or npos when it closes everything it opens.
std::size_t UnclosedAt(std::string_view text, char delimiter);
// The text without the blanks and control characters (codes 0 to 32) at
// both ends, as labels and the rest of an inline condition are taken.
std::string_view TrimBlanksAndControls(std::string_view s);

}  // namespace lang
