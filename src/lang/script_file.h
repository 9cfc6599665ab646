// Script texts: a script file read whole, or a large one read from its open
// file a window at a time; its lines are served from memory and unscrambled
// when the script is scrambled. Positions are byte offsets of the file.
#pragma once

#include <algorithm>
#include <sys/stat.h>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace lang {

using platform::Text;

// The scramble key: every byte of a scrambled line is xor-ed with it.
inline constexpr std::uint8_t kScrambleKey = 0xA5;
// The largest script file: every position in it fits 32 bits.
inline constexpr std::uint64_t kScriptMax = 0xFFFFFFFFu;

// A large script is read through windows of this many bytes, the last
// kScriptWindows of them kept, so that jumps between a few places far
// apart (a loop and its subroutine) read nothing again. A script no larger
// than all its windows together is read whole when it is opened.
inline constexpr std::uint32_t kScriptWindow = 1u << 15;
inline constexpr std::size_t kScriptWindows = 8;

// A window: bytes of a script from a position on.
struct ScriptWindow {
  std::string bytes;
  std::uint32_t at = 0;
};

// What tells one state of a file from another: a change of contents shows
// in its size or modification time, a replaced file in its inode.
struct FileIdentity {
  std::uint64_t dev = 0, ino = 0, size = 0;
  std::int64_t mtime_s = 0, mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const struct stat& st);

// A descriptor closed with its holder.
struct OpenFd {
  int fd = -1;
  OpenFd() = default;
  explicit OpenFd(int f) : fd(f) {}
  OpenFd(OpenFd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  OpenFd& operator=(OpenFd&& o) noexcept;
  OpenFd(const OpenFd&) = delete;
  OpenFd& operator=(const OpenFd&) = delete;
  ~OpenFd();
};

// The text of one opened script. A script of at most kScriptWindows
// windows is read whole when it is opened, its bytes shared with what is
// built from them (the label index). A larger one stays open and holds
// only a few windows of its bytes, loaded as the position moves; how its lines are read (code
// page or UTF-8, where line 1 starts, scrambled or not) is decided by one
// pass over it at opening. A change of the file (its identity) found at a
// window load is read as the file now is: the end is found anew and
// changed is set, so that what was prepared from the old bytes is dropped.
struct ScriptFile {
  std::shared_ptr<const std::string> text = std::make_shared<const std::string>();
  std::string_view bytes() const { return *text; }  // a whole script: up to the file's end or a Ctrl-Z
  bool utf8 = false;                                // lines are UTF-8 and are turned into code page 437
  std::uint32_t start = 0;                          // position of line 1 (3 behind a UTF-8 byte-order mark)
  bool marker = false;                              // line 1 reads "/VANO" in any case: the script is scrambled
  bool shebang = false;    // line 1 begins with "#!" (the host's interpreter line): a comment
  bool host_form = false;  // written for this host: read as UTF-8, or plain ASCII with lone LF line ends
  std::uint32_t pos = 0;   // position of the next line to read
  std::uint32_t end = 0;   // position of the end: the file's end or its first Ctrl-Z

  std::uint32_t window_max = kScriptWindow;  // the window's size (tests lower it)
  bool windowed = false;                     // read a window at a time from fd
  OpenFd fd;
  std::string host_path;  // for diagnostics
  std::string window;     // the window in use: bytes from window_at on
  std::uint32_t window_at = 0;
  std::vector<ScriptWindow> kept;  // the windows used before it, the last used first
  FileIdentity id;                 // the file as its end was found
  std::uint64_t writes_seen = 0;   // the run's file writes when id was last compared
  bool changed = false;            // a load found the file changed; the holder resets it
  std::uint32_t label_lines = 0;   // windowed: at least as many lines as can be labels
};

// Reads a whole file into a script text (bytes up to a Ctrl-Z, the UTF-8
// decision made). False when it cannot be opened; a read error, or a file
// larger than kScriptMax, is fatal.
bool LoadScriptFile(const std::string& host_path, ScriptFile& out);
// The same for a file the caller has opened for reading (the descriptor is
// closed); host_path names it in diagnostics.
void ReadScriptFile(int fd, const std::string& host_path, ScriptFile& out);
// Opens a script for running: read whole when it has at most
// kScriptWindows times out.window_max bytes, else kept open for reading by
// windows. False when
// it cannot be opened; a read error, or a file larger than kScriptMax, is
// fatal.
bool OpenScriptFile(const std::string& host_path, ScriptFile& out);
// Opens a windowed script again by name after a called script ended: the
// way its lines are read stays as it was decided; when the file is no
// longer as it was, its end is found anew and changed is set. False when
// it cannot be opened.
bool ReopenScriptFile(ScriptFile& file);
// Lets go of a windowed script's file and window (a caller waiting for a
// called script keeps no bytes).
void ReleaseScriptFile(ScriptFile& file);
// Makes the window hold the bytes from pos up to n of them (fewer at the
// end); false when they cannot be read. A whole script holds everything.
bool HoldBytes(ScriptFile& file, std::uint32_t pos, std::uint32_t n);
// Whether the window in use holds the n bytes from pos (no load).
inline bool WindowHolds(const ScriptFile& f, std::uint32_t pos, std::uint32_t n) {
  return pos >= f.window_at && std::uint64_t{pos} + n <= std::uint64_t{f.window_at} + f.window.size();
}
// The held bytes from pos, at most n.
inline std::string_view HeldBytes(const ScriptFile& f, std::uint32_t pos, std::uint32_t n) {
  if (!f.windowed) return f.bytes().substr(std::min<std::size_t>(pos, f.bytes().size()), n);
  if (pos < f.window_at || pos - f.window_at >= f.window.size()) return {};
  return std::string_view(f.window).substr(pos - f.window_at, n);
}
// The next line of a script text from pos (advanced past the line end),
// turned into code page 437 and unscrambled when asked; false at the end.
// A windowed script's window moves to the line; a read error is fatal.
bool NextLine(ScriptFile& file, std::uint32_t& pos, bool scrambled, Text& line);
bool NextLine(const ScriptFile& file, std::uint32_t& pos, bool scrambled, Text& line);
bool NextLine(std::string_view bytes, bool utf8, std::uint32_t& pos, bool scrambled, Text& line);
Text Unscramble(std::string_view raw);
// The scrambled form of one line (without its line end): what Unscramble
// turns back into the line, byte for byte.
std::string ScrambleLine(std::string_view line);

}  // namespace lang
