// Buffered text files. Each holds one buffer: read-ahead for an input file,
// output not yet written for an output one. The buffer is written out when
// it fills and when the file is closed; a device such as a printer or
// /dev/full is written at each write.
#include "io/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dosfs.h"
#include "platform/process.h"

namespace io {

namespace {

constexpr int kEnd = -1;     // Peek: the end of the file
constexpr int kError = -2;   // Peek: the file cannot be read
constexpr char kCtrlZ = 26;  // ends a text file's data

// The next byte of an input file without taking it. A line may never end
// (a link to /dev/zero) and a FIFO may keep a read waiting: a stop request
// is looked at before each refill and when a signal cuts a read short.
int Peek(TextFile& f) {
  if (f.next == f.fill) {
    platform::PollExitSignal();
    ssize_t n;
    while ((n = read(f.fd, f.buf.data(), f.buf.size())) < 0 && errno == EINTR) platform::PollExitSignal();
    if (n < 0) return kError;
    if (n == 0) return kEnd;
    f.fill = static_cast<std::size_t>(n);
    f.next = 0;
    f.fd_pos += n;
  }
  return static_cast<std::uint8_t>(f.buf[f.next]);
}

// Writes the buffered output. On failure the buffer is dropped, since the
// failure has been reported.
bool Flush(TextFile& f) {
  std::size_t done = 0;
  while (done < f.fill) {
    ssize_t n = write(f.fd, f.buf.data() + done, f.fill - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f.fill = 0;
      return false;
    }
    done += static_cast<std::size_t>(n);
    f.fd_pos += n;
  }
  f.fill = 0;
  return true;
}

}  // namespace

bool IsWritableTarget(const std::string& host) {
  return !platform::IsDirectory(host) && !platform::IsReadOnly(host);
}

bool OpenTextFile(TextFile& f, const std::string& host, char mode) {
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
      fd = platform::OpenHost(host, O_WRONLY | kOpen);
      if (fd >= 0) f.fd_pos = std::max<off_t>(lseek(fd, 0, SEEK_END), 0);
    }
    if (fd < 0) fd = platform::OpenHost(host, O_WRONLY | O_CREAT | O_TRUNC | kOpen, 0666);
  }
  if (fd < 0) return false;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st;
  f.fd = fd;
  f.output = mode != 'R';
  f.write_through = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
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
  for (;;) {
    int c = Peek(f);
    if (c == kError) return false;
    if (c == kEnd || c == kCtrlZ) return true;
    ++f.next;
    if (c == '\n') return true;
    if (c == '\r') {
      if (Peek(f) == '\n') ++f.next;
      return true;
    }
    line.push_back(static_cast<char>(c));  // past 255 characters nothing is kept
  }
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
}

bool CloseTextFile(TextFile& f) {
  if (f.fd < 0) return true;
  bool ok = !f.output || Flush(f);
  if (close(f.fd) != 0 && f.output) ok = false;
  f.fd = -1;
  return ok;
}

}  // namespace io
