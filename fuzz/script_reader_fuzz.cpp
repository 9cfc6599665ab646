// The script reader: any file is read as lines, each at most 255
// characters, each read moving forward, until the end.
#include <cstdlib>

#include "lang/script_file.h"
#include "harness.h"
#include "script_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool scrambled = data[0] & 1;
  lang::ScriptFile script;
  if (!fuzz::LoadFromBytes(fuzz::AsView(data + 1, size - 1), script)) std::abort();
  if (script.start > script.bytes().size()) std::abort();
  std::uint32_t pos = script.start;
  platform::Text line;
  while (true) {
    std::uint32_t before = pos;
    if (!lang::NextLine(script, pos, scrambled, line)) break;
    if (pos <= before || pos > script.bytes().size()) std::abort();
  }
  return 0;
}
