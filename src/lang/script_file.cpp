// Script texts read whole or by windows: the Ctrl-Z cut, the byte-order
// mark, the UTF-8 decision, line ends and unscrambling.
#include "lang/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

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
  out.shebang = first.starts_with("#!");
  // A scrambled script is bytes, never UTF-8: its scrambled lines may
  // happen to look like UTF-8.
  out.utf8 = bom || (!out.marker && platform::LinesLookLikeUtf8(bytes));
  auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
  };
  out.host_form = !out.marker && (out.utf8 || (ascii(bytes) && bytes.find('\n') != std::string::npos &&
                                               bytes.find('\r') == std::string::npos));
  out.end = static_cast<std::uint32_t>(bytes.size());
  out.text = std::make_shared<const std::string>(std::move(bytes));
}

OpenFd& OpenFd::operator=(OpenFd&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) close(fd);
    fd = o.fd;
    o.fd = -1;
  }
  return *this;
}

OpenFd::~OpenFd() {
  if (fd >= 0) close(fd);
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

namespace {

// Reads up to n bytes at pos; the count read, or -1 on a read error.
ssize_t ReadAt(int fd, char* into, std::size_t n, std::uint64_t pos) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, into + got, n - got, static_cast<off_t>(pos + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// One pass over a script's bytes in pieces, deciding what LoadScriptFile
// decides from the whole text: where it ends (a Ctrl-Z), the byte-order
// mark and the first line, whether its lines look like UTF-8 (decoded byte
// by byte, the way LinesLookLikeUtf8 decodes a line), and the host form.
struct Survey {
  std::uint64_t size = 0;  // bytes before the end
  bool ended = false;      // a Ctrl-Z was met
  std::string head;        // the first bytes, enough for the mark and the marker line
  std::size_t utf8_lines = 0, other_lines = 0;
  bool multi = false, bad = false;  // of the line being passed
  int need = 0, cont = 0;           // continuation bytes still to come, and of the whole sequence
  std::uint32_t value = 0;
  bool ascii = true, lf = false, cr = false;
  bool line_start = true;
  std::uint32_t label_lines = 0;  // lines that begin with what can read as ":"
};

constexpr std::size_t kHead = 16;

void EndSurveyLine(Survey& s) {
  if (s.need) s.bad = true;  // a sequence cut short by the line's end
  if (s.bad)
    ++s.other_lines;
  else if (s.multi)
    ++s.utf8_lines;
  s.multi = s.bad = false;
  s.need = 0;
}

// A line begins with c: it may be a label.
void LineBegins(Survey& s, std::uint8_t c) {
  constexpr std::uint8_t kScrambledColon = ':' ^ kScrambleKey;
  s.label_lines += c == ':' || c == kScrambledColon || c == '\\';
}

// A byte of a UTF-8 sequence, or one that begins one (not a line end).
void FeedMulti(Survey& s, std::uint8_t c) {
  s.ascii = s.ascii && c < 0x80;
  if (s.bad) return;  // the line is not UTF-8 whatever follows
  if (s.need) {
    if ((c & 0xC0) != 0x80) {
      s.bad = true;
      s.need = 0;
      return;
    }
    s.value = (s.value << 6) | (c & 0x3F);
    if (--s.need) return;
    const std::uint32_t v = s.value;
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((s.cont == 2 && v < 0x800) || (s.cont == 3 && v < 0x10000) || v > 0x10FFFF ||
        (v >= 0xD800 && v <= 0xDFFF))
      s.bad = true;
    else
      s.multi = true;
    return;
  }
  const int n = static_cast<int>(platform::Utf8Length(c)) - 1;
  if (n < 1) {
    s.bad = true;
    return;
  }
  s.need = s.cont = n;
  s.value = c & (0x7F >> (n + 1));
}

void Feed(Survey& s, std::string_view b) {
  if (s.ended) return;
  if (const void* z = std::memchr(b.data(), 26, b.size())) {
    b = b.substr(0, static_cast<const char*>(z) - b.data());
    s.ended = true;
  }
  if (s.head.size() < kHead) s.head.append(b.substr(0, kHead - s.head.size()));
  s.size += b.size();
  if (b.empty()) return;
  if (s.line_start) LineBegins(s, static_cast<std::uint8_t>(b[0]));
  s.line_start = false;
  // Bytes that change nothing within a line: plain ASCII but the line ends.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x80; ++c) t[c] = c != '\r' && c != '\n';
    return t;
  }();
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
  const std::size_t n = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!s.need) {
      while (i < n && kPlain[p[i]]) ++i;
      if (i == n) break;
    }
    const std::uint8_t c = p[i];
    if (c >= 0x80 || s.need) {
      if (c != '\r' && c != '\n') {
        FeedMulti(s, c);
        continue;
      }
    } else if (c != '\r' && c != '\n') {
      continue;  // plain ASCII within a line changes nothing
    }
    (c == '\r' ? s.cr : s.lf) = true;
    EndSurveyLine(s);
    if (i + 1 < n)
      LineBegins(s, p[i + 1]);
    else
      s.line_start = true;
  }
}

// Takes the survey's decisions into the script.
void Decide(Survey& s, ScriptFile& out) {
  EndSurveyLine(s);
  const std::string_view head(s.head);
  const bool bom = head.compare(0, 3, "\xEF\xBB\xBF") == 0;
  out.start = out.pos = bom ? 3 : 0;
  std::string_view first = head.substr(std::min<std::size_t>(out.start, head.size()));
  first = first.substr(0, first.find_first_of("\r\n"));
  out.marker = platform::UpperCase(first) == "/VANO";
  out.shebang = first.starts_with("#!");
  out.utf8 = bom || (!out.marker && s.utf8_lines > 2 * s.other_lines);
  out.host_form = !out.marker && (out.utf8 || (s.ascii && s.lf && !s.cr));
  out.end = static_cast<std::uint32_t>(s.size);
  out.label_lines = s.label_lines + 1;  // the line behind a byte-order mark
}

// The end of a windowed script as its file now is: its size, or its first
// Ctrl-Z. False on a read error.
bool FindEnd(ScriptFile& f, std::uint64_t size) {
  f.window.resize(f.window_max);
  for (std::uint64_t at = 0; at < size;) {
    const ssize_t n = ReadAt(f.fd.fd, f.window.data(), f.window.size(), at);
    if (n < 0) return false;
    if (n == 0) break;
    if (const void* z = std::memchr(f.window.data(), 26, static_cast<std::size_t>(n))) {
      size = at + static_cast<std::uint64_t>(static_cast<const char*>(z) - f.window.data());
      break;
    }
    at += static_cast<std::uint64_t>(n);
    if (static_cast<std::uint64_t>(n) < f.window.size()) size = at;
  }
  f.end = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, kScriptMax));
  f.window.clear();
  f.window_at = 0;
  f.kept.clear();  // they hold the old bytes
  return true;
}

// Loads the window from at on (as much as there is up to the end). A file
// that is not as it was has its end found anew and is marked changed.
bool CheckIdentity(ScriptFile& f) {
  f.writes_seen = platform::g_process.file_writes;
  struct stat st;
  if (fstat(f.fd.fd, &st) != 0) return false;
  const FileIdentity now = IdentityOf(st);
  if (now == f.id) return true;
  f.id = now;
  f.changed = true;
  return FindEnd(f, now.size);
}

bool LoadWindow(ScriptFile& f, std::uint32_t at) {
  if (!CheckIdentity(f)) return false;
  // The window in use is kept, first; the one used longest ago gives its
  // buffer to the new one.
  std::string buffer;
  if (!f.window.empty()) {
    if (f.kept.size() >= kScriptWindows - 1) {
      buffer = std::move(f.kept.back().bytes);
      f.kept.pop_back();
    }
    f.kept.insert(f.kept.begin(), ScriptWindow{std::move(f.window), f.window_at});
  }
  f.window = std::move(buffer);
  const std::size_t want = at < f.end ? std::min<std::size_t>(f.window_max, f.end - at) : 0;
  f.window.resize(want);
  const ssize_t n = ReadAt(f.fd.fd, f.window.data(), want, at);
  if (n < 0) return false;
  f.window_at = at;
  if (static_cast<std::size_t>(n) < want) {
    // Cut short since it was looked at: the file ends here now.
    f.window.resize(static_cast<std::size_t>(n));
    f.end = at + static_cast<std::uint32_t>(n);
    f.changed = true;
  }
  return true;
}

}  // namespace

bool OpenScriptFile(const std::string& host_path, ScriptFile& out) {
  int fd = platform::OpenHost(host_path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) <= std::uint64_t{out.window_max} * kScriptWindows ||
      static_cast<std::uint64_t>(st.st_size) > kScriptMax) {
    ReadScriptFile(fd, host_path, out);
    out.windowed = false;
    return true;
  }
  out.text = std::make_shared<const std::string>();
  out.windowed = true;
  out.fd = OpenFd(fd);
  out.host_path = host_path;
  out.id = IdentityOf(st);
  out.writes_seen = platform::g_process.file_writes;
  out.changed = false;
  Survey s;
  out.window.resize(out.window_max);
  for (std::uint64_t at = 0; !s.ended;) {
    platform::PollExitSignal();
    const ssize_t n = ReadAt(fd, out.window.data(), out.window.size(), at);
    if (n < 0) FatalReadError(host_path);
    if (n == 0) break;
    at += static_cast<std::uint64_t>(n);
    if (at > kScriptMax) FatalFileTooLarge(host_path, at);
    Feed(s, std::string_view(out.window.data(), static_cast<std::size_t>(n)));
  }
  Decide(s, out);
  out.window.clear();
  out.window_at = 0;
  return true;
}

bool ReopenScriptFile(ScriptFile& f) {
  int fd = platform::OpenHost(f.host_path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  f.fd = OpenFd(fd);
  f.window.clear();
  f.window_at = 0;
  f.kept.clear();
  // A read error shows when the script is positioned.
  CheckIdentity(f);
  return true;
}

void ReleaseScriptFile(ScriptFile& f) {
  f.fd = OpenFd();
  std::string().swap(f.window);
  f.window_at = 0;
  std::vector<ScriptWindow>().swap(f.kept);
}

bool HoldBytes(ScriptFile& f, std::uint32_t pos, std::uint32_t n) {
  if (!f.windowed) return true;
  // At or past the end: whether the file has grown or shrunk since.
  if (pos >= f.end && !CheckIdentity(f)) return false;
  if (pos >= f.end) return true;
  const std::uint64_t stop = std::min<std::uint64_t>(std::uint64_t{pos} + n, f.end);
  const std::uint64_t window_end = std::uint64_t{f.window_at} + f.window.size();
  if (pos >= f.window_at && stop <= window_end) return true;
  // A kept window that holds them is used again, and the one in use kept,
  // unless the file is no longer as it was when they were read: looked at
  // when the run has written a file since (a change made by others shows
  // at the next load).
  if (!f.kept.empty() && f.writes_seen != platform::g_process.file_writes && !CheckIdentity(f)) return false;
  for (std::size_t i = 0; i < f.kept.size(); ++i) {
    ScriptWindow& w = f.kept[i];
    if (pos >= w.at && stop <= std::uint64_t{w.at} + w.bytes.size()) {
      ScriptWindow used{std::move(w.bytes), w.at};
      f.kept.erase(f.kept.begin() + static_cast<std::ptrdiff_t>(i));
      if (!f.window.empty()) f.kept.insert(f.kept.begin(), ScriptWindow{std::move(f.window), f.window_at});
      f.window = std::move(used.bytes);
      f.window_at = used.at;
      return true;
    }
  }
  // Reading on past the window's end starts the next window at the line;
  // a jump gets a quarter of a window behind it too, for the lines it
  // loops back to.
  std::uint32_t at = pos;
  if (pos < f.window_at || pos > window_end) at = pos - std::min(pos, f.window_max / 4);
  return LoadWindow(f, at);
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

namespace {

// Where the line from pos ends: at a CR, a LF or the end of b (one pass for
// either line end: a search for a set looks at each byte once for every
// member).
std::size_t LineEnd(std::string_view b, std::size_t pos) {
  std::size_t end = pos;
  while (end < b.size() && b[end] != '\r' && b[end] != '\n') ++end;
  return end;
}

// Where the next line starts after a line that ends at end.
std::size_t AfterLineEnd(std::string_view b, std::size_t end) {
  if (end >= b.size()) return end;
  return b[end] == '\r' && end + 1 < b.size() && b[end + 1] == '\n' ? end + 2 : end + 1;
}

// The text of a line's bytes. Long lines are cut at 255 characters; a
// scrambled line is cut after it is unscrambled, so that escapes never cost
// the line its last characters.
void MakeLine(std::string_view raw, bool utf8, bool scrambled, Text& line) {
  if (scrambled) {
    line = Unscramble(raw);
  } else if (utf8) {
    line = platform::Utf8LineToCp437(raw);
  } else {
    line = Text(raw);
  }
}

}  // namespace

bool NextLine(const ScriptFile& file, std::uint32_t& pos, bool scrambled, Text& line) {
  return NextLine(file.bytes(), file.utf8, pos, scrambled, line);
}

namespace {

// The raw bytes of a line that a text of 255 characters can take: a
// scrambled character takes up to 2, a UTF-8 one up to 4.
constexpr std::size_t kLineKept = 4 * platform::kTextMax + 4;

// Where the line at pos ends in the window, when the window holds it
// whole with what follows its line end (a LF after a CR), or the line runs
// to the script's end; else nothing.
std::optional<std::size_t> HeldLineEnd(const ScriptFile& f, std::uint32_t pos) {
  if (pos < f.window_at || pos - f.window_at >= f.window.size()) return std::nullopt;
  const std::string_view w(f.window);
  const std::size_t rel = pos - f.window_at;
  const std::size_t end = LineEnd(w, rel);
  const bool to_end = f.window_at + w.size() >= f.end;
  if (to_end || (end < w.size() && (w[end] == '\n' || end + 1 < w.size()))) return end;
  return std::nullopt;
}

// A line longer than the window: passed window by window up to its end,
// keeping the bytes its text can take, and for a UTF-8 script finding out
// whether all of it decodes (a line that does not is read as it stands).
void ReadLongLine(ScriptFile& f, std::uint32_t& pos, bool scrambled, Text& line) {
  std::string kept;
  Survey s;
  std::uint32_t at = pos, next = f.end;
  bool ended = false;
  while (!ended && at < f.end) {
    if (!HoldBytes(f, at, f.window_max)) FatalReadError(f.host_path);
    if (at >= f.end) break;  // cut short on the way
    std::string_view w = HeldBytes(f, at, f.end - at);
    const std::size_t stop = LineEnd(w, 0);
    const std::string_view part = w.substr(0, stop);
    if (kept.size() < kLineKept) kept.append(part.substr(0, kLineKept - kept.size()));
    if (f.utf8 && !scrambled && !s.bad) Feed(s, part);
    at += static_cast<std::uint32_t>(stop);
    if (stop < w.size()) {
      ended = true;
      next = at + 1;
      if (w[stop] == '\r' && next < f.end) {
        if (!HoldBytes(f, next, 1)) FatalReadError(f.host_path);
        const std::string_view after = HeldBytes(f, next, 1);
        if (!after.empty() && after[0] == '\n') ++next;
      }
    }
  }
  pos = std::min(next, f.end);
  if (scrambled) {
    line = Unscramble(kept);
  } else if (f.utf8) {
    EndSurveyLine(s);
    if (s.other_lines) {
      line = Text(kept);
    } else {
      std::size_t whole = 0;  // the kept bytes up to the last whole character
      while (whole < kept.size() &&
             whole + platform::Utf8Length(static_cast<std::uint8_t>(kept[whole])) <= kept.size())
        whole += platform::Utf8Length(static_cast<std::uint8_t>(kept[whole]));
      line = platform::Utf8LineToCp437(std::string_view(kept).substr(0, whole));
    }
  } else {
    line = Text(kept);
  }
}

}  // namespace

bool NextLine(ScriptFile& f, std::uint32_t& pos, bool scrambled, Text& line) {
  if (!f.windowed) return NextLine(f.bytes(), f.utf8, pos, scrambled, line);
  if (pos >= f.end) return false;
  std::optional<std::size_t> end = HeldLineEnd(f, pos);
  if (!end) {
    // The next window starts at the line.
    if (!HoldBytes(f, pos, 1)) FatalReadError(f.host_path);
    if (pos >= f.end) return false;
    end = HeldLineEnd(f, pos);
    if (!end && f.window_at != pos) {
      if (!LoadWindow(f, pos)) FatalReadError(f.host_path);
      if (pos >= f.end) return false;
      end = HeldLineEnd(f, pos);
    }
    if (!end) {
      ReadLongLine(f, pos, scrambled, line);
      return true;
    }
  }
  // The window stands for the script from its first byte up to its end
  // or the line's end, whichever comes first.
  const std::string_view w(f.window);
  const std::size_t rel = pos - f.window_at;
  MakeLine(w.substr(rel, *end - rel), f.utf8, scrambled, line);
  pos = f.window_at + static_cast<std::uint32_t>(AfterLineEnd(w, *end));
  return true;
}

bool NextLine(std::string_view b, bool utf8, std::uint32_t& pos, bool scrambled, Text& line) {
  if (pos >= b.size()) return false;
  const std::size_t end = LineEnd(b, pos);
  MakeLine(std::string_view(b.data() + pos, end - pos), utf8, scrambled, line);
  pos = static_cast<std::uint32_t>(AfterLineEnd(b, end));
  return true;
}

}  // namespace lang
