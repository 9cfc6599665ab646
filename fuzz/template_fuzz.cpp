// The template matcher: the input is a text and a template, split at the
// first zero byte; groups, blocks, sequences and escapes left open at the
// template's end are the cases that matter.
#include <cstdlib>

#include "harness.h"
#include "vars/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in = fuzz::AsView(data, size);
  std::size_t cut = in.find('\0');
  std::string_view text = in.substr(0, cut);
  std::string_view templ = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
  vars::MatchTemplate(text, templ);
  return 0;
}
