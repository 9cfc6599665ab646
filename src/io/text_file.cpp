// Buffered text files. Each holds one buffer: read-ahead for an input file,
// output not yet written for an output one. The buffer is written out when
// it fills and when the file is closed; a device such as a printer or
// /dev/full is written at each write.
#include "io/text_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"

namespace io {

namespace {

constexpr int kEnd = -1;     // Peek: the end of the file
constexpr int kError = -2;   // Peek: the file cannot be read
constexpr char kCtrlZ = 26;  // ends a text file's data

// Fills the buffer of an input file that was read to its end: false at
// the end or when the file cannot be read (code then says which). A line
// may never end (a link to /dev/zero) and a FIFO may keep a read waiting:
// a stop request is looked at before each refill and when a signal cuts a
// read short.
[[gnu::noinline]] bool Refill(TextFile& f, int& code) {
  platform::PollExitSignal();
  if (f.seek_pending) {
    if (lseek(f.fd, f.fd_pos, SEEK_SET) < 0) {
      code = kError;
      return false;
    }
    f.seek_pending = false;
  }
  ssize_t n;
  while ((n = read(f.fd, f.buf.data(), f.buf.size())) < 0 && errno == EINTR) platform::PollExitSignal();
  if (n <= 0) {
    code = n < 0 ? kError : kEnd;
    return false;
  }
  f.fill = static_cast<std::size_t>(n);
  f.next = 0;
  f.fd_pos += n;
  return true;
}

// The next byte of an input file without taking it.
int Peek(TextFile& f) {
  int code = 0;
  if (f.next == f.fill && !Refill(f, code)) return code;
  return static_cast<std::uint8_t>(f.buf[f.next]);
}

constexpr int kStreamLookMillis = 100;  // a stalled FIFO is looked at for a stop request this often
constexpr auto kStalledAtExit =
    std::chrono::seconds(1);  // after a stop request, a FIFO stalled this long is given up

// Waits until a FIFO or socket takes bytes again (stalled_since: when it
// last took any). While the run goes on, a stop request ends it (the way
// out writes what is still buffered); on the way out after one, a FIFO
// stalled for kStalledAtExit is given up (false).
bool WaitForStream(TextFile& f, std::chrono::steady_clock::time_point stalled_since) {
  if (!platform::ExitInProgress())
    platform::PollExitSignal();
  else if (platform::ExitSignalPending() && std::chrono::steady_clock::now() - stalled_since >= kStalledAtExit)
    return false;
  struct pollfd p = {f.fd, POLLOUT, 0};
  poll(&p, 1, kStreamLookMillis);
  return true;
}

// Writes the buffered output; what is written leaves the buffer at once,
// so that a write cut short by a stop request is not written twice. On
// failure the rest is dropped (the failure is reported) and the file marked.
bool Flush(TextFile& f) {
  if (f.fill) ++platform::g_process.file_writes;
  auto stalled_since = std::chrono::steady_clock::now();
  while (f.fill > 0) {
    ssize_t n = write(f.fd, f.buf.data(), f.fill);
    if (n > 0) {
      std::memmove(f.buf.data(), f.buf.data() + n, f.fill - static_cast<std::size_t>(n));
      f.fill -= static_cast<std::size_t>(n);
      f.fd_pos += n;
      stalled_since = std::chrono::steady_clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR && !f.stream) {
      // A device that holds the write (a terminal stopped by XOFF): a stop request ends the run.
      if (!platform::ExitInProgress()) platform::PollExitSignal();
      continue;
    }
    if (n < 0 && f.stream && (errno == EAGAIN || errno == EINTR) && WaitForStream(f, stalled_since)) continue;
    const int err = n == 0 ? EIO : errno == EINTR ? EAGAIN : errno;  // EINTR: a FIFO given up
    f.fill = 0;
    f.write_error = err;
    errno = err;
    return false;
  }
  return true;
}

}  // namespace

TextForm FormOfBlock(std::string_view block, bool cut, TextForm fallback) {
  TextForm form = fallback;
  const bool beyond_ascii =
      std::any_of(block.begin(), block.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; });
  if (beyond_ascii) {
    // A block cut short may end inside a character: its first bytes do
    // not count against the file.
    if (cut) {
      for (std::size_t back = 1; back <= 3 && back <= block.size(); ++back) {
        const auto b = static_cast<std::uint8_t>(block[block.size() - back]);
        if (b < 0x80) break;
        if (b >= 0xC0) {
          block.remove_suffix(back);
          break;
        }
      }
    }
    form.utf8 = platform::LinesLookLikeUtf8(block);
  }
  const std::size_t end = block.find_first_of("\r\n");
  if (end != std::string_view::npos) form.lf = block[end] == '\n';
  return form;
}

bool IsWritableTarget(const std::string& host) {
  return !platform::IsDirectory(host) && !platform::IsReadOnly(host);
}

namespace {

// The first block of a file, read through a handle of its own; empty when
// it cannot be read (a FIFO is not read ahead: its text would be lost).
std::string FirstBlock(const std::string& host, bool& cut) {
  std::string block;
  cut = false;
  struct stat st;
  if (!platform::StatHost(host, st) || !S_ISREG(st.st_mode)) return block;
  int fd = platform::OpenHost(host, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return block;
  block.resize(kFormBlock);
  ssize_t n;
  while ((n = pread(fd, block.data(), block.size(), 0)) < 0 && errno == EINTR) {
  }
  close(fd);
  block.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  cut = block.size() == kFormBlock;
  return block;
}

}  // namespace

TextForm FormOfFile(const std::string& host, TextForm fallback) {
  bool cut;
  const std::string block = FirstBlock(host, cut);
  return FormOfBlock(block, cut, fallback);
}

bool OpenTextFile(TextFile& f, const std::string& host, char mode, TextForm new_form) {
  f = TextFile{};
  int fd = -1;
  // Opened without blocking: a FIFO without a writer reads as an empty
  // file, and one without a reader fails to open for writing. Reads and
  // writes then block as usual.
  constexpr int kOpen = O_NOCTTY | O_NONBLOCK;
  if (mode == 'R') {
    if (!platform::IsDirectory(host)) fd = platform::OpenHost(host, O_RDONLY | kOpen);
  } else if (IsWritableTarget(host)) {
    if (mode == 'A') {
      // Each write goes to the end as the file then is, also when another
      // program appends to it at the same time.
      fd = platform::OpenHost(host, O_WRONLY | O_APPEND | kOpen);
      if (fd >= 0) f.fd_pos = std::max<off_t>(lseek(fd, 0, SEEK_END), 0);
    }
    if (fd < 0) fd = platform::OpenHost(host, O_WRONLY | O_CREAT | O_TRUNC | kOpen, 0666);
  }
  if (fd < 0) return false;
  if (mode != 'R') ++platform::g_process.file_writes;  // it may have been cut to nothing
  // A file read, or one appended to that holds text, keeps its own form; a
  // file read that shows nothing of its form is code page 437.
  if (mode == 'R' || f.fd_pos > 0) {
    bool cut;
    const std::string block = FirstBlock(host, cut);
    f.form = FormOfBlock(block, cut, mode == 'R' ? TextForm{} : new_form);
    // The byte-order mark of a UTF-8 file is no part of its first line.
    if (mode == 'R' && f.form.utf8 && block.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      lseek(fd, 3, SEEK_SET);
      f.fd_pos = 3;
    }
  } else {
    f.form = new_form;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  f.fd = fd;
  f.output = mode != 'R';
  f.append = mode == 'A';
  f.write_through = known && S_ISCHR(st.st_mode);
  // Output to a FIFO or socket stays non-blocking: its writes wait in poll,
  // where a stop request is seen.
  f.stream = f.output && known && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  if (!f.stream) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return true;
}

void AdoptOutputFile(TextFile& f, int fd) {
  f = TextFile{};
  f.fd = fd;
  f.output = true;
  f.fd_pos = std::max<off_t>(lseek(fd, 0, SEEK_CUR), 0);
}

std::int64_t TextFilePosition(const TextFile& f) {
  if (f.output) return f.fd_pos + static_cast<std::int64_t>(f.fill);
  return f.fd_pos - static_cast<std::int64_t>(f.fill - f.next);
}

bool AtEndOfData(TextFile& f) {
  int c = Peek(f);
  return c == kEnd || c == kCtrlZ;
}

bool ReadTextLine(TextFile& f, Text& line) {
  line.clear();
  // A UTF-8 line is gathered as bytes (255 characters take at most four
  // bytes each) and turned into code page 437 at its end.
  std::string raw;
  bool ok = true;
  for (;;) {
    int c = Peek(f);
    if (c == kError) {
      ok = false;
      break;
    }
    if (c == kEnd || c == kCtrlZ) break;
    // The bytes up to the line's end, or the buffer's, are taken at once.
    const char* const from = f.buf.data() + f.next;
    const char* const to = f.buf.data() + f.fill;
    const char* stop = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    if (!stop) stop = to;
    for (const char end : {'\r', kCtrlZ})
      if (const void* at = std::memchr(from, end, static_cast<std::size_t>(stop - from)))
        stop = static_cast<const char*>(at);
    const std::string_view run(from, static_cast<std::size_t>(stop - from));
    if (!f.form.utf8)
      line.append(run);  // past 255 characters nothing is kept
    else
      raw.append(run.substr(0, 4 * 255 - std::min(raw.size(), std::size_t{4 * 255})));
    f.next += run.size();
    if (stop == to || *stop == kCtrlZ) continue;
    ++f.next;
    if (*stop == '\r' && Peek(f) == '\n') ++f.next;
    break;
  }
  if (f.form.utf8) line = Text(platform::Utf8TextToCp437(raw));
  return ok;
}

bool WriteTextFile(TextFile& f, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t n = std::min(bytes.size(), f.buf.size() - f.fill);
    std::memcpy(f.buf.data() + f.fill, bytes.data(), n);
    f.fill += n;
    bytes.remove_prefix(n);
    if (f.fill == f.buf.size() && !Flush(f)) return false;
  }
  return !f.write_through || Flush(f);
}

bool WriteTextLine(TextFile& f, std::string_view text, bool line_end) {
  std::string converted;
  if (f.form.utf8 && !platform::IsAscii(text)) text = converted = platform::Cp437TextToUtf8(text);
  const std::string_view end = !line_end ? "" : f.form.lf ? "\n" : "\r\n";
  // Without a write through, the text and its line end go into the buffer
  // one after the other as they would together.
  if (!f.append && !f.write_through) return WriteTextFile(f, text) && WriteTextFile(f, end);
  std::string bytes(text);
  bytes += end;
  // Appended lines go out whole (a line is far shorter than the buffer), so that
  // another program appending at the same time cannot land inside one.
  if (f.append && f.fill + bytes.size() > f.buf.size() && !Flush(f)) return false;
  return WriteTextFile(f, bytes);
}

bool FlushTextFile(TextFile& f) { return !f.output || Flush(f); }

void SeekTextFile(TextFile& f, std::int64_t pos) {
  std::int64_t buffer_start = f.fd_pos - static_cast<std::int64_t>(f.fill);
  if (pos >= buffer_start && pos <= f.fd_pos) {
    f.next = static_cast<std::size_t>(pos - buffer_start);
    return;
  }
  off_t at = lseek(f.fd, pos, SEEK_SET);
  if (at < 0) return;  // a pipe or a device: the read goes on where it was
  f.fd_pos = at;
  f.fill = f.next = 0;
  f.seek_pending = false;
}

void PlaceTextFile(TextFile& f, std::int64_t pos, std::size_t known) {
  f.fill = std::min(known, f.buf.size());
  f.next = 0;
  f.fd_pos = pos + static_cast<std::int64_t>(f.fill);
  f.seek_pending = true;
}

bool CloseTextFile(TextFile& f) {
  if (f.fd < 0) return true;
  bool ok = !f.output || Flush(f);
  if (close(f.fd) != 0 && f.output) ok = false;
  f.fd = -1;
  return ok;
}

}  // namespace io
