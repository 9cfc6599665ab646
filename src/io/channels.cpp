// The ten text-file channels and their commands.
//
// A channel's buffered output is written out at "/CLOSE", when "/OPEN"
// reuses the channel and on every way out of the run (CloseAllChannels runs
// on the shutdown path), besides when its buffer fills. Output that cannot
// be written aborts with the code of what the host said (the disk is full,
// the file too large, another failure), never silently dropped. A file
// opened with a backup is written as a new file that takes the original's
// place only when it is closed or the run ends normally.
#include "io/channels.h"
#include "io/outcomes.h"
#include "lang/abort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "io/file_search.h"
#include "io/files.h"
#include "lang/hooks.h"
#include "lang/line.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "vars/args.h"
#include "vars/fast_form.h"
#include "vars/numbers.h"
#include "vars/results.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace io {

ChannelTable g_channels;

namespace {

constexpr std::size_t kDelimiterMax = 40;
constexpr std::int64_t kLargestPosition = 2147483647;  // a script's positions are 32-bit

Channel* Slot(int n) { return g_channels.slots[n - 1].get(); }

// The channel number of word 2: a whole number (else "49") from 1 to 10 (else "50").
int ChannelNumber() {
  // A channel written as one digit is that channel: nothing in it substitutes.
  if (const std::optional<std::string_view> w = lang::WrittenArg(2);
      w && w->size() == 1 && (*w)[0] >= '1' && (*w)[0] <= '9' && !vars::SubstitutionWatched())
    return (*w)[0] - '0';
  std::int32_t n = vars::IntegerArg(2, lang::kNotANumber);
  if (n < 1 || n > kChannelCount) lang::Abort(lang::kChannelOutOfRange);
  return n;
}

// The abort of a write that failed, by what the host said.
lang::AbortCode WriteFailure(int err) {
  if (err == ENOSPC || err == EDQUOT) return lang::kDiskFull;
  if (err == EFBIG) return lang::kFileTooLarge;
  return lang::kWriteFailed;
}

// Closes a channel's file with its output written. A file written with a
// backup takes the original's place only with commit set and all of it
// written and on the disk; otherwise it is dropped, and the original stays
// as it was. False when output could not be written (errno says why).
bool FinishChannel(Channel& ch, bool commit) {
  bool ok = FlushTextFile(ch.file) && ch.file.write_error == 0;
  if (!ok && ch.file.write_error) errno = ch.file.write_error;
  if (!ch.replaces.empty()) {
    if (ok && commit) {
      ok = fsync(ch.file.fd) == 0 && platform::CommitReplacement(ch.replacement, ch.file.fd);
    } else {
      const int err = errno;
      platform::DropReplacement(ch.replacement);
      errno = err;
    }
  }
  const int err = errno;
  const bool closed = CloseTextFile(ch.file);
  if (!ok) errno = err;
  return ok && closed;
}

// Empties a channel, its output written; a write that fails aborts. The
// record stays in its slot until it is finished, so that a stop request
// on the way (a FIFO that takes nothing) finds it for the way out.
void CloseChannel(int n) {
  Channel* ch = Slot(n);
  if (!ch) return;
  const bool ok = FinishChannel(*ch, true);
  const int err = errno;
  if (!ok && !ch->replaces.empty())
    platform::SayAtExit("vano: " + ch->replaces +
                        " stays as it was: its new content could not be written: " + std::strerror(err));
  g_channels.slots[n - 1].reset();
  if (!ok) lang::Abort(WriteFailure(err));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr std::size_t kCopyBlock = 1 << 20;  // a stop request is looked at once a block

// Copies the bytes from .. to of one file (or up to its end, when that
// comes first) to the same offsets of another, in the kernel when asked
// and the file systems allow; progress, when given, hears of each block.
bool CopyRange(int in, int out, off_t from, off_t to, bool in_kernel, const CopyProgress* progress) {
  std::vector<char> buf;
  while (from < to) {
    if (progress) progress->show(progress->context, static_cast<std::uint64_t>(from));
    platform::PollExitSignal();
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, kCopyBlock));
    ssize_t n = -1;
    if (in_kernel) {
      loff_t in_at = from, out_at = from;
      n = copy_file_range(in, &in_at, out, &out_at, want, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        in_kernel = false;
        continue;
      }
    } else {
      buf.resize(kCopyBlock);
      n = pread(in, buf.data(), want, from);
      for (ssize_t done = 0; n > 0 && done < n;) {
        const ssize_t w = pwrite(out, buf.data() + done, static_cast<std::size_t>(n - done), from + done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += w;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;  // the file has become shorter
    from += n;
  }
  return true;
}

// Copies a whole file to a new one, holes kept as holes: only the data
// that SEEK_DATA and SEEK_HOLE find is copied (in the kernel where the
// file systems allow), and the size is set at the end: the size the file
// had at the start, or less when it was cut short meanwhile (the copy
// then ends where the file does, not in zeros). The new file's position
// is left at its end. False when a read or a write fails.
bool CopyData(int in, int out, const CopyProgress* progress = nullptr) {
  struct stat st;
  if (fstat(in, &st) != 0) return false;
  const off_t size = st.st_size;
  if (size == 0) {
    // A file that tells no size (those of /proc) is read to its end.
    if (!CopyRange(in, out, 0, std::numeric_limits<off_t>::max(), false, nullptr) || fstat(out, &st) != 0)
      return false;
    return lseek(out, st.st_size, SEEK_SET) == st.st_size;
  }
  for (off_t at = 0; at < size;) {
#ifdef SEEK_DATA
    off_t data = lseek(in, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) data = at;                // no hole is known: all of it is data
    off_t hole = lseek(in, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
#else
    const off_t data = at, hole = size;  // the web build's files have no holes
#endif
    if (!CopyRange(in, out, data, hole, true, progress)) return false;
    at = hole;
  }
  if (fstat(in, &st) != 0) return false;
  const off_t end = std::min(size, st.st_size);
  return ftruncate(out, end) == 0 && lseek(out, end, SEEK_SET) == end;
}

// A new file for a host path, with the owner, permissions and access list
// of the original (like is its status; from is the original or -1, when
// the file at host is): a copy of the file from, else empty. While it is made
// it is the table's copy under way, so that a stop request on the way
// leaves nothing of it; r takes it once it is ready. Answers the
// descriptor, or -1.
int NewFileFor(const std::string& host, const struct stat& like, int from, platform::Replacement& r,
               const CopyProgress* progress = nullptr,
               platform::NewOwner owner = platform::NewOwner::Original) {
  int fd = platform::CreateReplacement(host, like, from, g_channels.copying, owner);
  if (fd < 0) return -1;
  if (from >= 0 && !CopyData(from, fd, progress)) {
    close(fd);
    platform::DropReplacement(g_channels.copying);
    return -1;
  }
  r = std::exchange(g_channels.copying, platform::Replacement{});
  return fd;
}

}  // namespace

bool CopyHostFile(const std::string& from, const std::string& to, const CopyProgress* progress,
                  platform::NewOwner owner) {
  if (!IsWritableTarget(to)) return false;
  struct stat src, dst;
  if (!platform::StatHost(from, src)) return false;
  if (platform::StatHost(to, dst) && SameFile(src, dst)) return false;
  int in = platform::OpenHost(from, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return false;
  platform::Replacement copy;
  int out = NewFileFor(to, src, in, copy, progress, owner);
  close(in);
  if (out < 0) return false;
  bool ok = fsync(out) == 0 && platform::CommitReplacement(copy, out);
  if (!ok) platform::DropReplacement(copy);
  close(out);
  return ok;
}

namespace {

// Copies a file to its backup. The backup never replaces the file itself
// (a backup extension equal to the file's own), and the original is only
// read.
bool CopyToBackup(const std::string& from, std::string_view backup_name) {
  auto to = platform::HostPath(backup_name);
  return to && CopyHostFile(from, *to, nullptr, platform::NewOwner::Original);
}

// Opens a channel for writing with a backup: the new content goes to a new
// file that takes the original's place at "/CLOSE" or at the run's normal
// end, so that the original stays whole until its replacement is complete,
// whatever happens to the run. "A" starts the new file as a copy of the
// original. False when the original cannot be written or the new file
// cannot be made: the original is then not opened either.
bool OpenReplacing(Channel& ch, const std::string& host, const struct stat& st, char mode, TextForm new_form) {
  if (!IsWritableTarget(host)) return false;
  int in = mode == 'A' ? platform::OpenHost(host, O_RDONLY | O_NOCTTY | O_NONBLOCK) : -1;
  if (mode == 'A' && in < 0) return false;
  int fd = NewFileFor(host, st, in, ch.replacement);
  if (in >= 0) close(in);
  if (fd < 0) return false;
  AdoptOutputFile(ch.file, fd);
  // "A" goes on in the form of the text it copied.
  ch.file.form = mode == 'A' && ch.file.fd_pos > 0 ? FormOfFile(host, new_form) : new_form;
  ch.replaces = host;
  return true;
}

std::int64_t Clamped(std::int64_t pos) { return std::min(pos, kLargestPosition); }

// A search looks at its channel's file by name again once this long has
// passed since it last did: until then, with no file written by the run
// since, searches and reads take the file as that look found it, through
// the channel's view of it.
constexpr auto kLookAgain = std::chrono::milliseconds(1);

bool ViewTrusted(const Channel& ch) {
  return ch.searched_writes == platform::g_process.file_writes && !vars::SubstitutionWatched() &&
         std::chrono::steady_clock::now() - ch.looked < kLookAgain;
}

}  // namespace

void InitChannels() {
  for (auto& slot : g_channels.slots) slot.reset();
}

bool ChannelHoldsFile(const std::string& host) {
  struct stat target, st;
  if (!platform::StatHost(host, target)) return false;
  for (const auto& ch : g_channels.slots) {
    if (!ch || ch->file.fd < 0) continue;
    if (fstat(ch->file.fd, &st) == 0 && SameFile(st, target)) return true;
    if (!ch->replaces.empty() && platform::StatHost(ch->replaces, st) && SameFile(st, target)) return true;
  }
  return false;
}

void CloseAllChannels(bool commit) {
  for (auto& slot : g_channels.slots) {
    Channel* ch = slot.get();
    if (!ch) continue;
    const std::string replaces = ch->replaces;
    if (!FinishChannel(*ch, commit)) {
      std::string line = "vano: output to " + ch->host + " could not be written: " + std::strerror(errno);
      if (!replaces.empty()) line += "; the file stays as it was";
      platform::SayAtExit(line);
      platform::g_process.output_lost = true;
    } else if (!replaces.empty() && !commit) {
      platform::SayAtExit("vano: " + replaces + " stays as it was: the run ended before the file was closed");
    }
    slot.reset();
  }
  platform::DropReplacement(g_channels.copying);
}

namespace {

// The delimiters of "/READ" as a table of the bytes.
std::array<bool, 256> DelimiterTable(std::string_view delimiters) {
  std::array<bool, 256> is{};
  for (char c : delimiters) is[static_cast<std::uint8_t>(c)] = true;
  return is;
}

// Hands each field of the line to take(k, field), at most max_fields of
// them, as SplitFields makes them.
template <typename Take>
void ForEachField(std::string_view line, const std::array<bool, 256>& is_delimiter, std::size_t max_fields,
                  Take take) {
  std::size_t begin = 0, k = 0;
  for (std::size_t i = 0; i < line.size() && k < max_fields; ++i) {
    if (is_delimiter[static_cast<std::uint8_t>(line[i])]) {
      take(k++, line.substr(begin, i - begin));
      begin = i + 1;
    } else if (i + 1 == line.size()) {
      take(k++, line.substr(begin));
    }
  }
}

}  // namespace

std::vector<Text> SplitFields(std::string_view line, std::string_view delimiters, std::size_t max_fields) {
  std::vector<Text> fields;
  ForEachField(line, DelimiterTable(delimiters), max_fields,
               [&](std::size_t, std::string_view field) { fields.emplace_back(field); });
  return fields;
}

Text BackupName(std::string_view name, std::string_view ext) {
  const std::size_t last = name.size() - platform::DosLastName(name).size();
  const std::size_t dot = name.rfind('.');
  const bool has_ext = dot != std::string_view::npos && dot >= last;
  Text out(name.substr(0, has_ext ? dot : name.size()));
  out += ".";
  out += ext;
  return out;
}

void CmdOpen() {
  int n = ChannelNumber();
  // The name is kept whole: a name cut short would open another file.
  Text name = vars::SubstitutedArg(3);
  CloseChannel(n);

  auto ch = std::make_unique<Channel>();
  ch->name = name;
  auto host = platform::HostPath(name.view());
  if (host) ch->host = *host;
  // The backup is made before the mode word is read, so a wrong mode letter
  // still leaves the copy behind. One that was asked for and failed keeps
  // "W" from emptying the original: nothing would be left of it.
  bool backup_ok = true, backed_up = false;
  if (host && lang::ArgCount() >= 5 && platform::IsRegularFile(*host)) {
    Text ext = vars::SubstitutedArg(5);
    if (!ext.empty()) backed_up = backup_ok = CopyToBackup(*host, BackupName(name.view(), ext.view()).view());
  }
  Text mode_word = vars::SubstitutedArg(4);
  char mode = mode_word.empty() ? '\0' : platform::UpperChar(mode_word[0]);
  if (mode != 'R' && mode != 'W' && mode != 'A') lang::Abort(lang::kOpenModeUnknown);
  ch->mode = mode;
  // A script written for this host writes its new text files as Linux
  // tools write theirs.
  const TextForm new_form{lang::ScriptInHostForm(), lang::ScriptInHostForm()};
  // A plain file backed up is written as a new file beside it; a link or a
  // device is written itself.
  struct stat st;
  const bool replace = backed_up && mode != 'R' && platform::LstatHost(*host, st) && S_ISREG(st.st_mode);
  bool opened =
      host && (backup_ok || mode != 'W') &&
      (replace ? OpenReplacing(*ch, *host, st, mode, new_form) : OpenTextFile(ch->file, *host, mode, new_form));
  if (opened) ch->saved = TextFilePosition(ch->file);
  g_channels.slots[n - 1] = std::move(ch);
  if (!opened)
    lang::JumpToOutcome(lang::ArgCount() >= kOpenOutcome.label_word
                            ? vars::SubstitutedArg(kOpenOutcome.label_word).view()
                            : kOpenOutcome.error,
                        true);
}

namespace {

// "/READ N DELIMITERS NAMES" whose names are written as they stand: the
// variables they name, and "FILEBUFFER", bound once.
bool MakeReadForm(vars::FastForm& f) {
  for (int k = 4; k <= lang::ArgCount(); ++k) {
    const std::optional<std::string_view> name = lang::WrittenArg(k);
    if (!name || !vars::SubstitutesToItself(*name)) return false;
    f.Parts().field_names.emplace_back(*name);
  }
  f.Parts().bounds.resize(f.Parts().field_names.size());
  if (lang::ArgCount() >= 4) f.Parts().delimiters = lang::Arg(3).view().substr(0, kDelimiterMax);
  f.name = vars::kFileBuffer;
  return true;
}

// Stores a text in the variable a form bound, where it is a text
// variable; elsewhere by name, as the general code does.
bool StoreText(std::string_view name, vars::BoundName* bound, std::string_view value) {
  if (bound)
    if (vars::Variable* v = vars::FindBound(name, *bound); v && v->kind == vars::VariableKind::Text) {
      v->text.assign(value.data(), value.size());
      return true;
    }
  return vars::SetText(name, value);
}

}  // namespace

void CmdRead() {
  int n = ChannelNumber();
  Channel* ch = Slot(n);
  if (!ch || ch->file.fd < 0 || ch->file.output) lang::Abort(lang::kChannelNotReady);
  // Where the view of the channel's last search holds what a read of the
  // file would bring into the buffer, it is copied from there instead.
  TextFile& f = ch->file;
  if (f.next == f.fill && ViewTrusted(*ch)) {
    const std::int64_t pos = TextFilePosition(f);
    if (const std::size_t known = CopyFromView(ch->view, pos, f.buf.data(), f.buf.size()))
      PlaceTextFile(f, pos, known);
  }
  if (AtEndOfData(ch->file)) {
    lang::JumpToOutcome(kReadEndOutcome.error, true);
    return;
  }
  Text line;
  bool ok = ReadTextLine(ch->file, line);
  // The fast form stores into the variables it bound, the general code by
  // the names substituted one by one.
  vars::FastForm* form = vars::SubstitutionWatched() ? nullptr : vars::CachedForm(MakeReadForm);
  if (form) vars::CountFastRun(vars::FastRun::Read);
  if (!StoreText(vars::kFileBuffer, form ? &form->bound : nullptr, line.view()))
    lang::Abort(lang::kFileBufferNotStored);
  const int words = lang::ArgCount();
  if (ok && words >= 4) {
    Text delimiters = form ? Text(form->parts->delimiters) : lang::Arg(3);
    delimiters.truncate(kDelimiterMax);
    ForEachField(line.view(), DelimiterTable(delimiters.view()), static_cast<std::size_t>(words - 3),
                 [&](std::size_t k, std::string_view field) {
                   const bool stored =
                       form ? StoreText(form->parts->field_names[k], &form->parts->bounds[k], field)
                            : vars::SetText(vars::SubstitutedArg(4 + static_cast<int>(k)).view(), field);
                   if (!stored) lang::Abort(lang::kVariableNotStored);
                 });
  }
  ch->saved = TextFilePosition(ch->file);
  if (!ok) lang::JumpToOutcome(kReadOutcome.error, true);
}

namespace {

// "/WRITE" that runs again keeps its text split into its parts, and its
// channel's number when it is written as one.
bool MakeWriteForm(vars::FastForm& f) {
  const std::optional<std::string_view> channel = lang::WrittenArg(2);
  if (channel && vars::SubstitutesToItself(*channel)) {
    const std::optional<std::int32_t> n = vars::ParsePlainInteger(*channel);
    if (n && *n >= 1 && *n <= kChannelCount) f.Parts().channel = *n;
  }
  const std::optional<std::string_view> text = lang::WrittenArg(3);
  return text && vars::SplitReferences(*text, f.Parts().split);
}

}  // namespace

void CmdWrite() {
  vars::FastForm* form = vars::SubstitutionWatched() ? nullptr : vars::CachedForm(MakeWriteForm);
  const int n = form && form->parts->channel ? form->parts->channel : ChannelNumber();
  Text text;
  if (form && vars::SubstituteSplit(form->parts->split, text))
    vars::CountFastRun(vars::FastRun::Write);
  else
    text = vars::SubstitutedArg(3);
  bool line_end = text.empty() || text.back() != '&';
  if (!line_end) text.pop_back();
  Channel* ch = Slot(n);
  if (!ch || ch->file.fd < 0 || !ch->file.output) lang::Abort(lang::kChannelNotReady);
  if (!WriteTextLine(ch->file, text.view(), line_end)) lang::Abort(WriteFailure(errno));
}

void CmdClose() { CloseChannel(ChannelNumber()); }

namespace {

// The text of a "/SEARCH" as the file holds it: in UTF-8 for a UTF-8 file,
// at most 255 bytes, cut where a character begins.
std::string SearchText(bool utf8) {
  Text scratch;
  std::string text(vars::SubstitutedArgView(3, scratch));
  if (utf8) {
    text = platform::Cp437TextToUtf8(text);
    if (text.size() > 255) {
      std::size_t cut = 255;
      while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
      text.resize(cut);
    }
  }
  return text;
}

// Whether the search upper-cases: unless word 4 is "ASIS".
bool SearchFolds() {
  return lang::ArgCount() < 4 || platform::UpperCase(vars::SubstitutedArg(4).view()) != "ASIS";
}

// The channel's searcher for a text of at least a byte: the one its last
// search made while the text and its fold are the same, else a new one.
const Searcher& SearcherFor(Channel& ch, std::string text, bool fold) {
  if (ch.searcher.m > 0 && ch.needle_fold == fold && ch.needle == text && !vars::SubstitutionWatched()) {
    vars::CountFastRun(vars::FastRun::SearchText);
  } else {
    ch.searcher = MakeSearcher(text, fold);
    ch.needle = std::move(text);
    ch.needle_fold = fold;
  }
  return ch.searcher;
}

}  // namespace

void CmdSearch() {
  Channel* ch = Slot(ChannelNumber());
  if (!ch || ch->mode != 'R' || ch->file.fd < 0) lang::Abort(lang::kChannelNotReady);
  const std::int64_t start = TextFilePosition(ch->file);
  const bool utf8 = ch->file.form.utf8;
  std::string text;
  bool fold = false, have_text = false;
  const Searcher* searcher = nullptr;
  // Shortly after a search looked at the file, with no file written since,
  // the next one scans the window its channel kept of that file: no system
  // call. Where the view cannot tell, the search goes on as below.
  if (ViewTrusted(*ch)) {
    text = SearchText(utf8);
    fold = SearchFolds();
    have_text = true;
    if (!text.empty()) {
      searcher = &SearcherFor(*ch, std::move(text), fold);
      const ViewFind r = FindInView(ch->view, ch->file.fd, start, *searcher);
      if (r.found != -2) {
        vars::CountFastRun(vars::FastRun::SearchView);
        if (r.found >= 0) ch->saved = r.line_start;
        PlaceTextFile(ch->file, ch->saved, 0);
        lang::JumpToOutcome(r.found >= 0 ? kSearchOutcome.ok : kSearchOutcome.error, true);
        return;
      }
    }
  }
  // The scan reads through a handle of its own, for reading only, so that
  // a read-only file can be searched.
  int fd = platform::OpenHost(ch->host, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  // The file the last search opened again, as it was then, with no file
  // written since, stays open: opened again it would be the same file in
  // the same form, its first block read and judged anew.
  struct stat st;
  const bool kept = fd >= 0 && ch->searched_writes == platform::g_process.file_writes &&
                    !vars::SubstitutionWatched() && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    lang::IdentityOf(st) == ch->searched;
  if (!kept) {
    CloseTextFile(ch->file);
    DropView(ch->view);
  }
  if (fd < 0) lang::Abort(lang::kSearchNotOpened);
  if (!have_text) {
    text = SearchText(utf8);
    fold = SearchFolds();
    if (!text.empty()) searcher = &SearcherFor(*ch, std::move(text), fold);
  }
  const std::int64_t found = searcher ? FindInFile(fd, start, *searcher) : -1;
  std::int64_t line_start = found >= 0 ? LineStartBefore(fd, found) : ch->saved;
  close(fd);
  if (kept) {
    // As opened again: what was read ahead before the search is read anew.
    ch->file.fill = ch->file.next = 0;
    vars::CountFastRun(vars::FastRun::Search);
  } else {
    if (!OpenTextFile(ch->file, ch->host, 'R')) lang::Abort(lang::kChannelNotReopened);
    const bool known = fstat(ch->file.fd, &st) == 0 && S_ISREG(st.st_mode);
    ch->searched = known ? lang::IdentityOf(st) : lang::FileIdentity{};
    ch->searched_writes = known ? platform::g_process.file_writes : ~std::uint64_t{0};
    ch->view.size = static_cast<std::int64_t>(ch->searched.size);
  }
  ch->looked = std::chrono::steady_clock::now();
  SeekTextFile(ch->file, line_start);
  if (found >= 0) ch->saved = line_start;
  lang::JumpToOutcome(found >= 0 ? kSearchOutcome.ok : kSearchOutcome.error, true);
}

void CmdFilePos() {
  Channel* ch = Slot(ChannelNumber());
  if (!ch) lang::Abort(lang::kChannelNotReady);
  std::int64_t pos = ch->file.fd < 0 ? -1 : Clamped(TextFilePosition(ch->file));
  if (!vars::SetNumber(vars::SubstitutedArg(3).view(), static_cast<double>(pos)))
    lang::Abort(lang::kFilePosNotStored);
}

void CmdFileSeek() {
  Channel* ch = Slot(ChannelNumber());
  if (!ch) lang::Abort(lang::kChannelNotReady);
  std::int32_t pos = vars::IntegerArg(3, lang::kNotANumber);
  if (ch->file.fd >= 0 && !ch->file.output) SeekTextFile(ch->file, std::max<std::int32_t>(pos, 0));
}

}  // namespace io
