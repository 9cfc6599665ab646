// The script checker: any text, split into lines at line feeds, is checked
// without a crash, and every finding points at a line of the script and a
// column within (or just after) that line.
#include <cstdlib>
#include <vector>

#include "check/check.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::AsView(data, size);
  std::vector<platform::Text> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, std::min<std::size_t>(end - start, 255)));
    start = end + 1;
  }
  auto none = [](std::string_view) { return false; };
  for (const check::Finding& f : check::CheckScript(lines, "FUZZ", none)) {
    if (f.line < 1 || static_cast<std::size_t>(f.line) > lines.size()) std::abort();
    const std::size_t width = lines[f.line - 1].empty() ? 1 : lines[f.line - 1].size();
    if (f.column < 1 || static_cast<std::size_t>(f.column) > width + 1) std::abort();
    if (f.message.empty() || f.code.empty()) std::abort();
  }
  return 0;
}
