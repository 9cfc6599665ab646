// The ten text-file channels.
//
// Each channel's text file holds one buffer: read-ahead for a reading
// channel, output not yet written for a writing one. The buffer is written
// out when it fills, at "/CLOSE", when "/OPEN" reuses the channel and on
// every way out of the run (CloseAllChannels runs on the shutdown path); a
// device such as a printer or /dev/full is written at each "/WRITE". Output
// that cannot be written aborts with "52", never silently dropped.
#include "engine/args.h"
#include "io/channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/abort.h"
#include "engine/control.h"
#include "engine/state.h"
#include "io/files.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "vars/store.h"

namespace io {

ChannelTable g_channels;

namespace {

constexpr int kEnd = -1;     // Peek: the end of the file
constexpr int kError = -2;   // Peek: the file cannot be read
constexpr char kCtrlZ = 26;  // ends a text file's data
constexpr std::size_t kDelimiterMax = 40;
constexpr std::int64_t kLargestPosition = 2147483647;  // a script's positions are 32-bit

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

bool IsWritableTarget(const std::string& host) {
  return !platform::IsDirectory(host) && !platform::IsReadOnly(host);
}

Channel* Slot(int n) { return g_channels.slots[n - 1].get(); }

// The channel number of word 2: a whole number (else "49") from 1 to 10 (else "50").
int ChannelNumber() {
  std::int32_t n = engine::IntegerArg(2, "49");
  if (n < 1 || n > kChannelCount) engine::Abort("50");
  return n;
}

// Empties a channel, its output written; a write that fails aborts "52".
void CloseChannel(int n) {
  std::unique_ptr<Channel> ch = std::move(g_channels.slots[n - 1]);
  if (ch && !CloseTextFile(ch->file)) engine::Abort("52");
}

// Copies a file to its backup. The backup never replaces the file itself
// (a backup extension equal to the file's own), and the original is only read.
bool CopyToBackup(const std::string& from, std::string_view backup_name) {
  auto to = platform::HostPath(backup_name);
  if (!to || !IsWritableTarget(*to)) return false;
  struct stat src, dst;
  if (!platform::StatHost(from, src)) return false;
  if (platform::StatHost(*to, dst) && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return false;
  int in = platform::OpenHost(from, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return false;
  int out = platform::OpenHost(*to, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK, 0666);
  bool ok = out >= 0;
  std::vector<char> buf(65536);
  while (ok) {
    platform::PollExitSignal();
    ssize_t n = read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w;
    }
  }
  close(in);
  if (out >= 0 && close(out) != 0) ok = false;
  return ok;
}

std::int64_t Clamped(std::int64_t pos) { return std::min(pos, kLargestPosition); }

// The search of "/SEARCH": Boyer-Moore with one skip table of 256 entries
// (the Horspool form). Upper-casing every byte of the file before comparing
// equals upper-casing only the bytes the search looks at, so the table maps
// each raw byte through the fold and no upper-cased copy of a block is made.
//
// A short text gains little from skipping, as no shift is longer than the
// text; there the search tests 32 (or 16) positions at once for the text's
// first and last byte, each standing for the raw bytes that fold to it, and
// compares only where both fit. A single byte that folds from no other is
// found by memchr.
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
constexpr std::size_t kShortText = 8;   // texts shorter than this test positions in parallel
constexpr std::size_t kClassMax = 8;    // raw bytes one folded byte may stand for

struct Searcher {
  std::size_t m = 0;                       // length of the text
  std::array<std::uint8_t, 256> fold{};    // each raw byte as it compares
  std::array<std::uint8_t, 255> pat{};     // the text, folded
  std::array<std::size_t, 256> skip{};     // shift for the raw byte under the text's last position
  std::array<std::uint8_t, kClassMax> first_class{}, last_class{};  // raw bytes that fold to the first and last byte
  std::size_t first_count = 0, last_count = 0;  // bytes in each class; more than kClassMax: no parallel test
};

std::size_t ClassOf(const Searcher& s, std::uint8_t folded, std::array<std::uint8_t, kClassMax>& out) {
  std::size_t count = 0;
  for (int b = 0; b < 256; ++b)
    if (s.fold[b] == folded) {
      if (count < kClassMax) out[count] = static_cast<std::uint8_t>(b);
      ++count;
    }
  return count;
}

Searcher MakeSearcher(std::string_view text, bool fold) {
  Searcher s;
  s.m = text.size();
  for (int b = 0; b < 256; ++b) s.fold[b] = fold ? platform::kUpperCase[b] : static_cast<std::uint8_t>(b);
  for (std::size_t j = 0; j < s.m; ++j) s.pat[j] = s.fold[static_cast<std::uint8_t>(text[j])];
  std::array<std::size_t, 256> shift_of;
  shift_of.fill(s.m);
  for (std::size_t j = 0; j + 1 < s.m; ++j) shift_of[s.pat[j]] = s.m - 1 - j;
  for (int b = 0; b < 256; ++b) s.skip[b] = shift_of[s.fold[b]];
  s.first_count = ClassOf(s, s.pat[0], s.first_class);
  s.last_count = ClassOf(s, s.pat[s.m - 1], s.last_class);
  return s;
}

bool MatchesAt(const Searcher& s, const std::uint8_t* p) {
  for (std::size_t j = 0; j < s.m; ++j)
    if (s.fold[p[j]] != s.pat[j]) return false;
  return true;
}

std::size_t ScanSkipping(const Searcher& s, const std::uint8_t* p, std::size_t from, std::size_t len) {
  const std::uint8_t last = s.pat[s.m - 1];
  for (std::size_t i = from; i + s.m <= len;) {
    std::uint8_t b = p[i + s.m - 1];
    if (s.fold[b] == last && MatchesAt(s, p + i)) return i;
    i += s.skip[b];
  }
  return kNotFound;
}

#if defined(__x86_64__)
// Positions from i on, 32 at a time, whose first and last byte fit; i is
// left where fewer than 32 remain.
__attribute__((target("avx2"))) inline __m256i InClassWide(__m256i v, const std::array<std::uint8_t, kClassMax>& cls,
                                                            std::size_t count) {
  __m256i hit = _mm256_setzero_si256();
  for (std::size_t k = 0; k < count; ++k)
    hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(cls[k]))));
  return hit;
}

__attribute__((target("avx2"))) std::size_t ScanPairsWide(const Searcher& s, const std::uint8_t* p,
                                                            std::size_t len, std::size_t& i) {
  for (; i + 31 + s.m <= len; i += 32) {
    __m256i hit = InClassWide(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), s.first_class, s.first_count);
    if (s.m > 1)
      hit = _mm256_and_si256(hit, InClassWide(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + s.m - 1)),
                                           s.last_class, s.last_count));
    for (auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(hit)); mask; mask &= mask - 1) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (MatchesAt(s, p + at)) return at;
    }
  }
  return kNotFound;
}

// The same 16 at a time, with the instructions every x86-64 has.
std::size_t ScanPairsNarrow(const Searcher& s, const std::uint8_t* p, std::size_t len, std::size_t& i) {
  auto in_class = [](__m128i v, const std::array<std::uint8_t, kClassMax>& cls, std::size_t count) {
    __m128i hit = _mm_setzero_si128();
    for (std::size_t k = 0; k < count; ++k)
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(cls[k]))));
    return hit;
  };
  for (; i + 15 + s.m <= len; i += 16) {
    __m128i hit = in_class(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), s.first_class, s.first_count);
    if (s.m > 1)
      hit = _mm_and_si128(hit, in_class(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + s.m - 1)),
                                        s.last_class, s.last_count));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask; mask &= mask - 1) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (MatchesAt(s, p + at)) return at;
    }
  }
  return kNotFound;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// The first occurrence in p[0, len), or kNotFound.
std::size_t Scan(const Searcher& s, const std::uint8_t* p, std::size_t len) {
  if (s.m == 1 && s.first_count == 1) {
    const void* hit = std::memchr(p, s.first_class[0], len);
    return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p) : kNotFound;
  }
  std::size_t i = 0;
#if defined(__x86_64__)
  if (s.m < kShortText && s.first_count <= kClassMax && s.last_count <= kClassMax) {
    std::size_t at = kHasAvx2 ? ScanPairsWide(s, p, len, i) : kNotFound;
    if (at == kNotFound) at = ScanPairsNarrow(s, p, len, i);
    if (at != kNotFound) return at;
  }
#endif
  return ScanSkipping(s, p, i, len);
}

}  // namespace

void InitChannels() {
  for (auto& slot : g_channels.slots) slot.reset();
}

void CloseAllChannels() {
  for (auto& slot : g_channels.slots) {
    std::unique_ptr<Channel> ch = std::move(slot);
    if (ch && !CloseTextFile(ch->file)) {
      std::fprintf(stderr, "vano: output to %s could not be written: %s\n", ch->host.c_str(),
                   std::strerror(errno));
      platform::g_process.output_lost = true;
    }
  }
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

std::vector<Text> SplitFields(std::string_view line, std::string_view delimiters, std::size_t max_fields) {
  std::vector<Text> fields;
  Text field;
  for (std::size_t i = 0; i < line.size() && fields.size() < max_fields; ++i) {
    bool delimiter = delimiters.find(line[i]) != std::string_view::npos;
    if (!delimiter) field.push_back(line[i]);
    if (delimiter || i + 1 == line.size()) {
      fields.push_back(field);
      field.clear();
    }
  }
  return fields;
}

Text BackupName(std::string_view name, std::string_view ext) {
  std::size_t sep = name.find_last_of("\\/");
  std::size_t dot = name.rfind('.');
  bool has_ext = dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep);
  Text out(name.substr(0, has_ext ? dot : name.size()));
  out += ".";
  out += ext;
  return out;
}

std::int64_t FindInFile(int fd, std::int64_t start, std::string_view text, bool fold) {
  if (text.empty()) return -1;
  const Searcher searcher = MakeSearcher(text, fold);
  const std::size_t m = text.size();
  // The buffer keeps the last m-1 bytes of a block in front of the next,
  // so that an occurrence across two blocks is found.
  std::vector<std::uint8_t> buf(m - 1 + kSearchBlock);
  std::size_t kept = 0;
  std::int64_t base = start;  // file offset of buf[0]
  for (;;) {
    platform::PollExitSignal();  // once a block: a search through /dev/zero never ends by itself
    ssize_t n = pread(fd, buf.data() + kept, kSearchBlock, base + static_cast<std::int64_t>(kept));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    const std::size_t len = kept + static_cast<std::size_t>(n);
    std::size_t at = Scan(searcher, buf.data(), len);
    if (at != kNotFound) return base + static_cast<std::int64_t>(at);
    kept = std::min(m - 1, len);
    std::memmove(buf.data(), buf.data() + len - kept, kept);
    base += static_cast<std::int64_t>(len - kept);
  }
}

std::int64_t LineStartBefore(int fd, std::int64_t pos) {
  char buf[4096];
  while (pos > 0) {
    platform::PollExitSignal();
    std::int64_t from = std::max<std::int64_t>(0, pos - static_cast<std::int64_t>(sizeof buf));
    ssize_t n = pread(fd, buf, static_cast<std::size_t>(pos - from), from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return pos;
    for (ssize_t i = n; i > 0; --i)
      if (buf[i - 1] == '\r' || buf[i - 1] == '\n') return from + i;
    pos = from;
  }
  return 0;
}

void CmdOpen() {
  if (engine::g_run.word_count < 4) engine::Abort("13");
  int n = ChannelNumber();
  // The name is kept whole: a name cut short would open another file.
  Text name = engine::SubstitutedArg(3);
  CloseChannel(n);

  auto ch = std::make_unique<Channel>();
  ch->name = name;
  auto host = platform::HostPath(name.view());
  if (host) ch->host = *host;
  // The backup is made before the mode word is read, so a wrong mode letter
  // still leaves the copy behind. One that was asked for and failed keeps
  // "W" from emptying the original: nothing would be left of it.
  bool backup_ok = true;
  if (host && engine::g_run.word_count >= 5 && platform::IsRegularFile(*host)) {
    Text ext = engine::SubstitutedArg(5);
    if (!ext.empty()) backup_ok = CopyToBackup(*host, BackupName(name.view(), ext.view()).view());
  }
  Text mode_word = engine::SubstitutedArg(4);
  char mode = mode_word.empty() ? '\0' : platform::UpperChar(mode_word[0]);
  if (mode != 'R' && mode != 'W' && mode != 'A') engine::Abort("51");
  ch->mode = mode;
  bool opened = host && (backup_ok || mode != 'W') && OpenTextFile(ch->file, *host, mode);
  if (opened) ch->saved = TextFilePosition(ch->file);
  g_channels.slots[n - 1] = std::move(ch);
  if (!opened) engine::JumpToOutcome(engine::g_run.word_count >= 6 ? engine::SubstitutedArg(6).view() : "OPENERROR", true);
}

void CmdRead() {
  int n = ChannelNumber();
  Channel* ch = Slot(n);
  if (!ch || ch->file.fd < 0 || ch->file.output) engine::Abort("52");
  if (AtEndOfData(ch->file)) {
    engine::JumpToOutcome("EOF", true);
    return;
  }
  Text line;
  bool ok = ReadTextLine(ch->file, line);
  if (!vars::SetText("FILEBUFFER", line.view())) engine::Abort("15");
  const int words = engine::g_run.word_count;
  if (ok && words >= 4) {
    Text delimiters = engine::Arg(3);
    delimiters.truncate(kDelimiterMax);
    std::vector<Text> fields = SplitFields(line.view(), delimiters.view(), static_cast<std::size_t>(words - 3));
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (!vars::SetText(engine::SubstitutedArg(4 + static_cast<int>(k)).view(), fields[k].view())) engine::Abort("16");
  }
  ch->saved = TextFilePosition(ch->file);
  if (!ok) engine::JumpToOutcome("READERROR", true);
}

void CmdWrite() {
  if (engine::g_run.word_count < 2) engine::Abort("13");
  int n = ChannelNumber();
  Text text = engine::SubstitutedArg(3);
  bool line_end = text.empty() || text.back() != '&';
  if (!line_end) text.pop_back();
  Channel* ch = Slot(n);
  if (!ch || ch->file.fd < 0 || !ch->file.output) engine::Abort("52");
  if (!WriteTextFile(ch->file, text.view()) || (line_end && !WriteTextFile(ch->file, "\r\n")))
    engine::Abort("52");
}

void CmdClose() {
  if (engine::g_run.word_count < 2) engine::Abort("13");
  CloseChannel(ChannelNumber());
}

void CmdSearch() {
  if (engine::g_run.word_count < 3) engine::Abort("13");
  Channel* ch = Slot(ChannelNumber());
  if (!ch || ch->mode != 'R' || ch->file.fd < 0) engine::Abort("52");
  const std::int64_t start = TextFilePosition(ch->file);
  CloseTextFile(ch->file);
  // The scan reads through a handle of its own, for reading only, so that
  // a read-only file can be searched.
  int fd = platform::OpenHost(ch->host, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) engine::Abort("58");
  Text text = engine::SubstitutedArg(3);
  bool fold = engine::g_run.word_count < 4 || platform::UpperCase(engine::SubstitutedArg(4).view()) != "ASIS";
  std::int64_t found = FindInFile(fd, start, text.view(), fold);
  std::int64_t line_start = found >= 0 ? LineStartBefore(fd, found) : ch->saved;
  close(fd);
  if (!OpenTextFile(ch->file, ch->host, 'R')) engine::Abort("57");
  SeekTextFile(ch->file, line_start);
  if (found >= 0) ch->saved = line_start;
  engine::JumpToOutcome(found >= 0 ? "SEARCHOK" : "SEARCHERROR", true);
}

void CmdFilePos() {
  if (engine::g_run.word_count < 3) engine::Abort("13");
  Channel* ch = Slot(ChannelNumber());
  if (!ch) engine::Abort("52");
  std::int64_t pos = ch->file.fd < 0 ? -1 : Clamped(TextFilePosition(ch->file));
  if (!vars::SetNumber(engine::SubstitutedArg(3).view(), static_cast<double>(pos))) engine::Abort("23");
}

void CmdFileSeek() {
  if (engine::g_run.word_count < 3) engine::Abort("13");
  Channel* ch = Slot(ChannelNumber());
  if (!ch) engine::Abort("52");
  std::int32_t pos = engine::IntegerArg(3, "49");
  if (ch->file.fd >= 0 && !ch->file.output) SeekTextFile(ch->file, std::max<std::int32_t>(pos, 0));
}

}  // namespace io
