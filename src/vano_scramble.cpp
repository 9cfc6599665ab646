// vano-scramble IN OUT: writes a scrambled copy of a script.
//
// The original is read as the interpreter reads a script: it ends at its
// physical end or at a Ctrl-Z, a UTF-8 script is turned into code page 437,
// and a line longer than 255 characters keeps its first 255. The copy starts
// with the line "/VANO"; every line after it is the original line with each
// byte xor-ed with the scramble key, so that the interpreter's unscrambling
// gives the original back byte for byte. A scrambled byte that would read as
// a line end, a Ctrl-Z or a "\" is written as "\" followed by the original
// byte, and a line that would read as exactly "/VANO" gets its first byte
// escaped the same way.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "lang/script_file.h"

namespace {

constexpr const char* kUsage =
    "usage: vano-scramble IN OUT\n"
    "Writes a scrambled copy of the script IN to OUT, which the interpreter\n"
    "reads like the original. Exit code 0 when it was written, 1 when IN\n"
    "could not be read or OUT not written, 2 on bad use.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;  // a full disk, a closed pipe: no success
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::puts("vano-scramble " VANO_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  lang::ScriptFile original;
  if (!lang::LoadScriptFile(argv[1], original)) {
    std::fprintf(stderr, "vano-scramble: cannot open %s\n", argv[1]);
    return 1;
  }
  std::string out = "/VANO\r\n";
  std::uint32_t pos = original.start;
  platform::Text line;
  while (lang::NextLine(original, pos, false, line)) {
    out += lang::ScrambleLine(line.view());
    out += "\r\n";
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
