// Script texts read whole: the Ctrl-Z cut, the byte-order mark, the UTF-8
// decision, line ends and unscrambling.
#include "lang/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lang/abort.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"

namespace lang {

bool LoadScriptFile(const std::string& host_path, ScriptFile& out) {
  int fd = platform::OpenHost(host_path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ReadScriptFile(fd, host_path, out);
  return true;
}

void ReadScriptFile(int fd, const std::string& host_path, ScriptFile& out) {
  // Refused before it is read: a file whose positions would not fit.
  struct stat st;
  const bool sized = fstat(fd, &st) == 0;
  if (sized && static_cast<std::uint64_t>(st.st_size) > kScriptMax) {
    close(fd);
    FatalFileTooLarge(host_path, static_cast<std::uint64_t>(st.st_size));
  }
  std::string bytes;
  if (sized && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    platform::PollExitSignal();  // a script on an endless file is read until a stop request
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      FatalReadError(host_path);
    }
    if (n == 0) break;
    // A file that grows while it is read, or one that is no regular file.
    if (bytes.size() + static_cast<std::size_t>(n) > kScriptMax) {
      close(fd);
      FatalFileTooLarge(host_path, bytes.size() + static_cast<std::size_t>(n));
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  std::size_t eof = bytes.find('\x1a');
  if (eof != std::string::npos) bytes.resize(eof);
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  out.start = out.pos = bom ? 3 : 0;
  std::string_view first(bytes);
  first = first.substr(out.start, first.find_first_of("\r\n", out.start) - out.start);
  out.marker = platform::UpperCase(first) == "/VANO";
  // A scrambled script is bytes, never UTF-8: its scrambled lines may
  // happen to look like UTF-8.
  out.utf8 = bom || (!out.marker && platform::LinesLookLikeUtf8(bytes));
  auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
  };
  out.host_form = !out.marker && (out.utf8 || (ascii(bytes) && bytes.find('\n') != std::string::npos &&
                                               bytes.find('\r') == std::string::npos));
  out.text = std::make_shared<const std::string>(std::move(bytes));
}

Text Unscramble(std::string_view raw) {
  if (raw == "/VANO") return Text("*");
  Text out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\') {
      // A lone "\" at the end of the line is dropped.
      if (++i < raw.size()) out.push_back(raw[i]);
    } else {
      out.push_back(static_cast<char>(static_cast<std::uint8_t>(raw[i]) ^ kScrambleKey));
    }
  }
  return out;
}

std::string ScrambleLine(std::string_view line) {
  // A scrambled byte that would read as a line end, a Ctrl-Z or an escape is
  // written as "\" and the original byte (none of those bytes is itself
  // special, given the key).
  auto special = [](std::uint8_t s) { return s == '\r' || s == '\n' || s == 26 || s == '\\'; };
  std::string out;
  for (char c : line) {
    auto s = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ kScrambleKey);
    if (special(s)) {
      out.push_back('\\');
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(s));
    }
  }
  // A line that would read as the marker "/VANO" gets its first byte escaped.
  if (out == "/VANO") out = "\\" + std::string(line.substr(0, 1)) + out.substr(1);
  return out;
}

bool NextLine(const ScriptFile& file, std::uint32_t& pos, bool scrambled, Text& line) {
  return NextLine(file.bytes(), file.utf8, pos, scrambled, line);
}

bool NextLine(std::string_view b, bool utf8, std::uint32_t& pos, bool scrambled, Text& line) {
  if (pos >= b.size()) return false;
  // One pass for either line end (a search for a set looks at each byte
  // once for every member).
  std::size_t end = pos;
  while (end < b.size() && b[end] != '\r' && b[end] != '\n') ++end;
  std::string_view raw(b.data() + pos, end - pos);
  std::size_t next = end;
  if (next < b.size()) {
    if (b[next] == '\r' && next + 1 < b.size() && b[next + 1] == '\n') next += 2;
    else next += 1;
  }
  pos = static_cast<std::uint32_t>(next);
  // Long lines are cut at 255 characters; a scrambled line is cut after it
  // is unscrambled, so that escapes never cost the line its last characters.
  if (scrambled) {
    line = Unscramble(raw);
  } else if (utf8) {
    line = Text(platform::Utf8LineToCp437(raw));
  } else {
    line = Text(raw);
  }
  return true;
}

}  // namespace lang
