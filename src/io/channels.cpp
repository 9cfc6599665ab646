// The ten text-file channels and their commands.
//
// A channel's buffered output is written out at "/CLOSE", when "/OPEN"
// reuses the channel and on every way out of the run (CloseAllChannels runs
// on the shutdown path), besides when its buffer fills. Output that cannot
// be written aborts with "52", never silently dropped.
#include "io/channels.h"
#include "io/outcomes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/args.h"
#include "io/file_search.h"
#include "io/files.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "vars/results.h"
#include "platform/process.h"
#include "vars/store.h"

namespace io {

ChannelTable g_channels;

namespace {

constexpr std::size_t kDelimiterMax = 40;
constexpr std::int64_t kLargestPosition = 2147483647;  // a script's positions are 32-bit

Channel* Slot(int n) { return g_channels.slots[n - 1].get(); }

// The channel number of word 2: a whole number (else "49") from 1 to 10 (else "50").
int ChannelNumber() {
  std::int32_t n = engine::IntegerArg(2, lang::kNotANumber);
  if (n < 1 || n > kChannelCount) lang::Abort(lang::kChannelOutOfRange);
  return n;
}

// Closes a channel's file with its output written, and puts a replacement
// in its place. False when output could not be written; the original then
// stays as it was.
bool FinishChannel(Channel& ch) {
  bool ok = CloseTextFile(ch.file);
  if (ch.temp.empty()) return ok;
  if (ok) ok = platform::RenameHost(ch.temp, ch.replaces);
  if (!ok) {
    int err = errno;
    platform::UnlinkHost(ch.temp);
    errno = err;
  }
  ch.temp.clear();
  return ok;
}

// Empties a channel, its output written; a write that fails aborts "52".
void CloseChannel(int n) {
  std::unique_ptr<Channel> ch = std::move(g_channels.slots[n - 1]);
  if (ch && !FinishChannel(*ch)) lang::Abort(lang::kChannelNotReady);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A new empty file beside a host path, open for writing under a name of its
// own (".NAME.vano-PID-N"), that takes the path's place once it is whole.
// Answers the descriptor (and the name in temp), or -1.
int CreateBeside(const std::string& host, std::string& temp) {
  static unsigned made = 0;
  const std::size_t slash = host.rfind('/');
  const std::string prefix =
      host.substr(0, slash + 1) + "." + host.substr(slash + 1) + ".vano-" + std::to_string(getpid()) + "-";
  for (int tries = 0; tries < 100; ++tries) {
    temp = prefix + std::to_string(++made);
    int fd = platform::OpenHost(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Copies what is left to read of one descriptor to another; false when a
// read or a write fails.
bool CopyBytes(int in, int out) {
  std::vector<char> buf(65536);
  for (;;) {
    platform::PollExitSignal();
    ssize_t n = read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Copies a file to its backup. The backup never replaces the file itself
// (a backup extension equal to the file's own), and the original is only
// read. The copy is made beside the backup and takes its place only when
// whole, so a disk that fills on the way leaves the old backup as it was.
bool CopyToBackup(const std::string& from, std::string_view backup_name) {
  auto to = platform::HostPath(backup_name);
  if (!to || !IsWritableTarget(*to)) return false;
  struct stat src, dst;
  if (!platform::StatHost(from, src)) return false;
  const bool had_backup = platform::StatHost(*to, dst);
  if (had_backup && SameFile(src, dst)) return false;
  int in = platform::OpenHost(from, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return false;
  std::string temp;
  int out = CreateBeside(*to, temp);
  bool ok = out >= 0 && CopyBytes(in, out);
  close(in);
  if (out < 0) return false;
  if (had_backup) fchmod(out, dst.st_mode & 07777);
  if (close(out) != 0) ok = false;
  if (ok) ok = platform::RenameHost(temp, *to);
  if (!ok) platform::UnlinkHost(temp);
  return ok;
}

// Opens a channel for writing with a backup: the new content goes to a
// file beside the original, which takes the original's place at the close
// (or at any way out of the run), so that the original stays whole until
// its replacement is complete, even when the run is killed. "A" starts the
// new file as a copy of the original. False when the original is no plain
// file (a link, a device) or the new file cannot be made: the caller then
// opens the original itself.
bool OpenReplacing(Channel& ch, const std::string& host, char mode, TextForm new_form) {
  struct stat st;
  if (!platform::LstatHost(host, st) || !S_ISREG(st.st_mode) || !IsWritableTarget(host)) return false;
  int fd = CreateBeside(host, ch.temp);
  if (fd < 0) return false;
  fchmod(fd, st.st_mode & 07777);
  bool ok = true;
  if (mode == 'A') {
    int in = platform::OpenHost(host, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ok = in >= 0 && CopyBytes(in, fd);
    if (in >= 0) close(in);
  }
  if (!ok) {
    close(fd);
    platform::UnlinkHost(ch.temp);
    ch.temp.clear();
    return false;
  }
  AdoptOutputFile(ch.file, fd);
  // "A" goes on in the form of the text it copied.
  ch.file.form = mode == 'A' && ch.file.fd_pos > 0 ? FormOfFile(host, new_form) : new_form;
  ch.replaces = host;
  return true;
}

std::int64_t Clamped(std::int64_t pos) { return std::min(pos, kLargestPosition); }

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

void CloseAllChannels() {
  for (auto& slot : g_channels.slots) {
    std::unique_ptr<Channel> ch = std::move(slot);
    if (ch && !FinishChannel(*ch)) {
      platform::SayAtExit("vano: output to " + ch->host + " could not be written: " + std::strerror(errno));
      platform::g_process.output_lost = true;
    }
  }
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

void CmdOpen() {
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
  bool backup_ok = true, backed_up = false;
  if (host && engine::ArgCount() >= 5 && platform::IsRegularFile(*host)) {
    Text ext = engine::SubstitutedArg(5);
    if (!ext.empty()) backed_up = backup_ok = CopyToBackup(*host, BackupName(name.view(), ext.view()).view());
  }
  Text mode_word = engine::SubstitutedArg(4);
  char mode = mode_word.empty() ? '\0' : platform::UpperChar(mode_word[0]);
  if (mode != 'R' && mode != 'W' && mode != 'A') lang::Abort(lang::kOpenModeUnknown);
  ch->mode = mode;
  // A script written for this host writes its new text files as Linux
  // tools write theirs.
  const TextForm new_form{engine::ScriptInHostForm(), engine::ScriptInHostForm()};
  bool opened = host && (backup_ok || mode != 'W') &&
                ((backed_up && mode != 'R' && OpenReplacing(*ch, *host, mode, new_form)) ||
                 OpenTextFile(ch->file, *host, mode, new_form));
  if (opened) ch->saved = TextFilePosition(ch->file);
  g_channels.slots[n - 1] = std::move(ch);
  if (!opened)
    engine::JumpToOutcome(engine::ArgCount() >= kOpenOutcome.label_word ? engine::SubstitutedArg(kOpenOutcome.label_word).view()
                                                                        : kOpenOutcome.error,
                          true);
}

void CmdRead() {
  int n = ChannelNumber();
  Channel* ch = Slot(n);
  if (!ch || ch->file.fd < 0 || ch->file.output) lang::Abort(lang::kChannelNotReady);
  if (AtEndOfData(ch->file)) {
    engine::JumpToOutcome(kReadEndOutcome.error, true);
    return;
  }
  Text line;
  bool ok = ReadTextLine(ch->file, line);
  if (!vars::SetText(vars::kFileBuffer, line.view())) lang::Abort(lang::kFileBufferNotStored);
  const int words = engine::ArgCount();
  if (ok && words >= 4) {
    Text delimiters = engine::Arg(3);
    delimiters.truncate(kDelimiterMax);
    std::vector<Text> fields = SplitFields(line.view(), delimiters.view(), static_cast<std::size_t>(words - 3));
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (!vars::SetText(engine::SubstitutedArg(4 + static_cast<int>(k)).view(), fields[k].view())) lang::Abort(lang::kVariableNotStored);
  }
  ch->saved = TextFilePosition(ch->file);
  if (!ok) engine::JumpToOutcome(kReadOutcome.error, true);
}

void CmdWrite() {
  int n = ChannelNumber();
  Text text = engine::SubstitutedArg(3);
  bool line_end = text.empty() || text.back() != '&';
  if (!line_end) text.pop_back();
  Channel* ch = Slot(n);
  if (!ch || ch->file.fd < 0 || !ch->file.output) lang::Abort(lang::kChannelNotReady);
  if (!WriteTextLine(ch->file, text.view(), line_end)) lang::Abort(lang::kChannelNotReady);
}

void CmdClose() {
  CloseChannel(ChannelNumber());
}

void CmdSearch() {
  Channel* ch = Slot(ChannelNumber());
  if (!ch || ch->mode != 'R' || ch->file.fd < 0) lang::Abort(lang::kChannelNotReady);
  const std::int64_t start = TextFilePosition(ch->file);
  const bool utf8 = ch->file.form.utf8;
  CloseTextFile(ch->file);
  // The scan reads through a handle of its own, for reading only, so that
  // a read-only file can be searched.
  int fd = platform::OpenHost(ch->host, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) lang::Abort(lang::kSearchNotOpened);
  std::string text = engine::SubstitutedArg(3).str();
  // A UTF-8 file holds the text's characters as UTF-8; the search takes at
  // most 255 bytes, cut where a character begins.
  if (utf8) {
    text = platform::Cp437ToUtf8(text);
    if (text.size() > 255) {
      std::size_t cut = 255;
      while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
      text.resize(cut);
    }
  }
  bool fold = engine::ArgCount() < 4 || platform::UpperCase(engine::SubstitutedArg(4).view()) != "ASIS";
  std::int64_t found = FindInFile(fd, start, text, fold);
  std::int64_t line_start = found >= 0 ? LineStartBefore(fd, found) : ch->saved;
  close(fd);
  if (!OpenTextFile(ch->file, ch->host, 'R')) lang::Abort(lang::kChannelNotReopened);
  SeekTextFile(ch->file, line_start);
  if (found >= 0) ch->saved = line_start;
  engine::JumpToOutcome(found >= 0 ? kSearchOutcome.ok : kSearchOutcome.error, true);
}

void CmdFilePos() {
  Channel* ch = Slot(ChannelNumber());
  if (!ch) lang::Abort(lang::kChannelNotReady);
  std::int64_t pos = ch->file.fd < 0 ? -1 : Clamped(TextFilePosition(ch->file));
  if (!vars::SetNumber(engine::SubstitutedArg(3).view(), static_cast<double>(pos))) lang::Abort(lang::kFilePosNotStored);
}

void CmdFileSeek() {
  Channel* ch = Slot(ChannelNumber());
  if (!ch) lang::Abort(lang::kChannelNotReady);
  std::int32_t pos = engine::IntegerArg(3, lang::kNotANumber);
  if (ch->file.fd >= 0 && !ch->file.output) SeekTextFile(ch->file, std::max<std::int32_t>(pos, 0));
}

}  // namespace io
