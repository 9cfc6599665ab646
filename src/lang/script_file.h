// Script texts: a script file read whole, its lines served from memory and
// unscrambled when the script is scrambled. Positions are byte offsets of
// the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace lang {

using platform::Text;

// The scramble key: every byte of a scrambled line is xor-ed with it.
inline constexpr std::uint8_t kScrambleKey = 0xA5;
// The largest script file: every position in it fits 32 bits.
inline constexpr std::uint64_t kScriptMax = 0xFFFFFFFFu;

// The text of one opened script, read once when it is opened. The bytes are
// shared with what is built from them (the label index).
struct ScriptFile {
  std::shared_ptr<const std::string> text = std::make_shared<const std::string>();
  std::string_view bytes() const { return *text; }  // up to the file's end or a Ctrl-Z
  bool utf8 = false;        // lines are UTF-8 and are turned into code page 437
  std::uint32_t start = 0;  // position of line 1 (3 behind a UTF-8 byte-order mark)
  bool marker = false;      // line 1 reads "/VANO" in any case: the script is scrambled
  bool host_form = false;   // written for this host: read as UTF-8, or plain ASCII with lone LF line ends
  std::uint32_t pos = 0;    // position of the next line to read
};

// Reads a whole file into a script text (bytes up to a Ctrl-Z, the UTF-8
// decision made). False when it cannot be opened; a read error, or a file
// larger than kScriptMax, is fatal.
bool LoadScriptFile(const std::string& host_path, ScriptFile& out);
// The same for a file the caller has opened for reading (the descriptor is
// closed); host_path names it in diagnostics.
void ReadScriptFile(int fd, const std::string& host_path, ScriptFile& out);
// The next line of a script text from pos (advanced past the line end),
// turned into code page 437 and unscrambled when asked; false at the end.
bool NextLine(const ScriptFile& file, std::uint32_t& pos, bool scrambled, Text& line);
bool NextLine(std::string_view bytes, bool utf8, std::uint32_t& pos, bool scrambled, Text& line);
Text Unscramble(std::string_view raw);
// The scrambled form of one line (without its line end): what Unscramble
// turns back into the line, byte for byte.
std::string ScrambleLine(std::string_view line);

}  // namespace lang
