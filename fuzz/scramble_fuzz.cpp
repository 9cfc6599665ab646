// Scrambling: the input's lines, scrambled and written as a scrambled
// script, read back through the script reader as the same lines.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/script_file.h"
#include "harness.h"
#include "script_file.h"

// Checks the way back twice: each line alone through Unscramble, then the whole file through the
// loader and NextLine. The reader must first give "*" for the header line, then the input lines in
// order, then nothing more.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in = fuzz::AsView(data, size);
  std::vector<std::string_view> lines;
  std::string file = "/VANO\r\n";
  // With <=, what follows the last line feed counts as a line even when empty: "a\n" gives "a" and
  // "", and an empty input gives one empty line.
  for (std::size_t from = 0; from <= in.size();) {
    std::size_t end = std::min(in.find('\n', from), in.size());
    std::string_view line = in.substr(from, end - from);
    lines.push_back(line);
    std::string scrambled = lang::ScrambleLine(line);
    if (lang::Unscramble(scrambled).view() != platform::Text(line).view()) std::abort();
    file += scrambled;
    file += "\r\n";
    from = end + 1;
  }
  lang::ScriptFile script;
  if (!fuzz::LoadFromBytes(file, script)) std::abort();
  std::uint32_t pos = script.start;
  platform::Text got;
  if (!lang::NextLine(script, pos, true, got) || got.view() != "*") std::abort();
  for (std::string_view line : lines) {
    if (!lang::NextLine(script, pos, true, got)) std::abort();
    if (got.view() != platform::Text(line).view()) std::abort();
  }
  if (lang::NextLine(script, pos, true, got)) std::abort();
  return 0;
}
