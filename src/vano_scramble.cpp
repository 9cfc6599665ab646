// vano-scramble IN OUT: writes a scrambled copy of a script.
//
// The copy starts with the line "/VANO"; every line after it is the
// original line with each byte xor-ed with the scramble key, so that the
// interpreter's unscrambling gives the original back byte for byte. A
// scrambled byte that would read as a line end, a Ctrl-Z or a "\" is written
// as "\" followed by the original byte, and a line that would read as
// exactly "/VANO" gets its first byte escaped the same way. A UTF-8 script
// is turned into code page 437 first, as the interpreter would read it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/scripts.h"
#include "platform/cp437.h"


int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vano-scramble IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vano-scramble: cannot open %s\n", argv[1]);
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "vano-scramble: cannot read %s\n", argv[1]);
    return 1;
  }
  // A Ctrl-Z as the very last byte is the old end-of-file mark, not text.
  if (!text.empty() && text.back() == 26) text.pop_back();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text = platform::Utf8ToCp437(text.substr(3));
  else if (platform::LooksLikeUtf8(text)) text = platform::Utf8ToCp437(text);

  std::string out = "/VANO\r\n";
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    out += engine::ScrambleLine(std::string_view(text).substr(i, end - i));
    out += "\r\n";
    i = end;
    if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  }
  std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
  o << out;
  o.close();
  if (!o) {
    std::fprintf(stderr, "vano-scramble: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
