// Words of a line under several delimiters: the first byte picks the
// delimiter, the rest is the line. No word is longer than the line, there
// is at most one word more than characters (delimiters enclose empty words),
// and past the last word every word is empty.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "harness.h"
#include "lang/words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<char, 7> kDelimiters = {' ', ',', ';', '|', '"', '(', '\t'};
  if (size == 0) return 0;
  const char delimiter = kDelimiters[data[0] % kDelimiters.size()];
  std::string_view line = fuzz::AsView(data + 1, size - 1);
  int count = lang::WordCount(line, delimiter);
  if (count < 0 || static_cast<std::size_t>(count) > line.size() + 1) std::abort();
  // The first words, and the last ones and those after them (each word is
  // a scan from the start, so not every word of a long line).
  auto check = [&](int n) {
    platform::Text word = lang::GetWord(line, n, delimiter);
    if (word.size() > line.size()) std::abort();
    if (n > count && !word.empty()) std::abort();
  };
  for (int n = 1; n <= count + 2 && n <= 16; ++n) check(n);
  for (int n = std::max(17, count - 2); n <= count + 2; ++n) check(n);
  lang::GetWord(line, 1000, delimiter);
  return 0;
}
