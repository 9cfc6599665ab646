// Character classes of code page 437, one 256-entry table: the word reader
// and the readers of numbers, codes and names ask it instead of chains of
// comparisons.
#pragma once

#include <array>
#include <cstdint>

namespace lang {

enum CharClass : std::uint8_t {
  kOrdinary = 0,
  kSpace = 1 << 0,   // blank or TAB: separates words under the blank delimiter
  kQuote = 1 << 1,   // " or ': opens and closes a quoted word
  kParen = 1 << 2,   // ( or ): groups an expression into one word
  kDigit = 1 << 3,   // 0 to 9
  kLetter = 1 << 4,  // A to Z and a to z
};

inline constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
  std::array<std::uint8_t, 256> t{};
  t[' '] = t['\t'] = kSpace;
  t['"'] = t['\''] = kQuote;
  t['('] = t[')'] = kParen;
  for (int c = '0'; c <= '9'; ++c) t[c] = kDigit;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = kLetter;
  return t;
}();

inline std::uint8_t ClassOf(char c) { return kCharClasses[static_cast<std::uint8_t>(c)]; }
inline bool IsDigit(char c) { return ClassOf(c) & kDigit; }
// A letter or digit: the characters of a variable name.
inline bool IsLetterOrDigit(char c) { return ClassOf(c) & (kLetter | kDigit); }

}  // namespace lang
