// UTF-8 to code page 437: plain ASCII passes unchanged, the text never
// grows, valid UTF-8 gives one byte per character, and code page text
// written as UTF-8 glyphs comes back byte for byte.
#include <cstdlib>
#include <string>

#include "harness.h"
#include "platform/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in = fuzz::AsView(data, size);
  bool utf8 = platform::LooksLikeUtf8(in);
  std::string cp = platform::Utf8ToCp437(in);
  if (cp.size() > in.size()) std::abort();
  bool ascii = true;
  for (char c : in) ascii = ascii && static_cast<std::uint8_t>(c) < 0x80;
  if (ascii && (cp != in || utf8)) std::abort();
  if (utf8) {
    std::size_t characters = 0;
    char32_t code_point;
    for (std::size_t i = 0; i < in.size(); ++characters)
      if (!platform::DecodeUtf8(in, i, code_point)) std::abort();
    if (cp.size() != characters) std::abort();
  }
  // Byte 0 shows as a blank, so it cannot come back.
  std::string bytes(in);
  for (char& c : bytes)
    if (c == '\0') c = ' ';
  if (platform::Utf8ToCp437(platform::Cp437ToUtf8(bytes)) != bytes) std::abort();
  return 0;
}
