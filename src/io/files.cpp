// File and directory commands: "/CD", "/MD", "/RD", "/GD", "/EXIST",
// "/RENAME", "/ERASE", "/FREE", "/SIZE" and "/INFO", and the extensions for
// installers "/COPY" and "/MDPATH".
//
// A failed operation is an outcome, not an error: it picks the failure
// label (or -1 and empty texts for the measuring commands). Only a result
// that cannot be stored, or a missing or malformed word, aborts.
#include "io/files.h"
#include "io/outcomes.h"
#include "lang/abort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "io/channels.h"
#include "lang/hooks.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/dosmatch.h"
#include "platform/process.h"
#include "vars/args.h"
#include "vars/numbers.h"
#include "vars/results.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace io {

namespace {

// The outcome convention: the label of the outcome, jumped to unless the
// "N" word at position n_word says no. The switch is read before the jump
// rewrites the line.
void Outcome(bool ok, const OutcomeLabels& labels) {
  bool jump = vars::WantsJump(labels.switch_word);
  lang::JumpToOutcome(ok ? labels.ok : labels.error, jump);
}

bool ChangeToDirectory(std::string_view dir) {
  if (dir.empty()) return true;
  if (platform::HasDriveLetter(dir)) {
    if (!platform::ChangeDrive(platform::DriveOf(dir))) return false;
    if (dir.size() == 2) return true;
  }
  return platform::ChangeDirectory(dir);
}

bool MakeDirectory(std::string_view dir) {
  auto host = platform::HostPath(dir);
  return host && platform::MakeHostDir(*host);
}

// DOS removes only an empty directory that is no drive's root or current
// directory; the host would remove a current directory, so that is refused here.
bool RemoveDirectory(std::string_view dir) {
  auto host = platform::HostPath(dir);
  if (!host || !platform::IsDirectory(*host) || platform::IsDriveRootOrCurrent(*host)) return false;
  return platform::RemoveHostDir(*host);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return platform::LstatHost(a, sa) && platform::LstatHost(b, sb) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A DOS rename: one file, within one drive, never over an existing entry.
// Names are the same without regard to case, so a new name that differs
// from the old only in case is no other entry: the file takes the new
// spelling.
bool RenameFile(std::string_view from, std::string_view to) {
  if (to.empty() || platform::DriveOf(from) != platform::DriveOf(to)) return false;
  auto old_host = platform::HostPath(from);
  auto new_host = platform::HostPath(to);
  if (!old_host || !new_host || !platform::IsRegularFile(*old_host)) return false;
  if (*new_host == *old_host || SameFile(*new_host, *old_host)) {
    new_host = platform::HostPath(to, platform::NameCase::AsWritten);
    if (!new_host || *new_host == *old_host) return false;
  }
  return platform::RenameHostNoReplace(*old_host, *new_host);
}

// A DOS delete: one ordinary file that is not read-only, no wildcards.
bool EraseFile(std::string_view name) {
  name = platform::CutAtNul(name);
  if (platform::HasWildcards(name)) return false;
  auto host = platform::HostPath(name);
  if (!host || !platform::IsRegularFile(*host) || platform::IsReadOnly(*host)) return false;
  // A file a channel holds open stays: the channel's later writes would be lost.
  if (ChannelHoldsFile(*host)) return false;
  return platform::UnlinkHost(*host);
}

// The drive of "/FREE" (0 = A:): the first character's code less 64 is a
// DOS drive number, 1 for "A" and 0 ("@") for the current drive; any other
// character names no drive and gives -1.
int FreeDrive() {
  if (lang::ArgCount() < 2) return platform::CurrentDrive();
  Text word = vars::SubstitutedArg(2);
  if (word.empty()) return platform::CurrentDrive();
  int number = static_cast<std::uint8_t>(word[0]) - 64;
  if (number == 0) return platform::CurrentDrive();
  return number >= 1 && number <= 26 ? number - 1 : -1;
}

Text Picture(std::string_view picture, int value) { return vars::FormatNumberPicture(picture, value); }

// MM/DD/YY and HH:MM:SS of a stamp, built as the month, day and four-digit
// year with the century then deleted.
Text StampDate(const platform::DosStamp& s) {
  Text date = Picture("@@/", s.month) + Picture("@@/", s.day).view();
  date += Picture("@@@@", s.year).view();
  std::string d = date.str();
  if (d.size() >= 8) d.erase(6, 2);
  return Text(d);
}

Text StampTime(const platform::DosStamp& s) {
  Text time = Picture("@@:", s.hour) + Picture("@@:", s.minute).view();
  return time + Picture("@@", s.second).view();
}

// Every directory of the path made that is not there yet, each in the case
// the script wrote it; true when the path then is a directory.
bool MakeDirectoryPath(std::string_view dir) {
  dir = platform::CutAtNul(dir);
  if (dir.empty()) return false;
  auto host = platform::HostPath(dir);
  if (!host) return false;
  const std::string& root = platform::g_drives.root[platform::DriveOf(dir)];
  for (std::size_t at = std::min(host->size(), root.size() + 1); at <= host->size(); ++at) {
    if (at < host->size() && (*host)[at] != '/') continue;
    const std::string part = host->substr(0, at);
    if (platform::IsDirectory(part)) continue;
    if (!platform::MakeHostDir(part) && !platform::IsDirectory(part)) return false;
  }
  return platform::IsDirectory(*host);
}

// A copy of at least this many bytes shows its progress on row 24.
constexpr std::uint64_t kProgressFrom = std::uint64_t{1} << 20;

// The progress of a copy on row 24, with what the row held before.
struct ShownProgress {
  Text name;
  std::uint64_t total = 0;
  int last_percent = -1;
  std::array<platform::Cell, platform::kCols> saved;
};

void ShowProgress(void* context, std::uint64_t done) {
  ShownProgress& p = *static_cast<ShownProgress*>(context);
  const int percent = static_cast<int>(done * 100 / std::max<std::uint64_t>(p.total, 1));
  if (percent == p.last_percent) return;
  p.last_percent = percent;
  platform::DirectWrite(24, 1, CopyProgressLine(p.name.view(), done, p.total).view(), 112);
}

// A DOS copy of one file: byte for byte, to a file or into a directory
// under the file's own name; an existing file is replaced unless it is
// read-only or a channel holds it.
bool CopyFile(std::string_view from, std::string_view to) {
  from = platform::CutAtNul(from);
  to = platform::CutAtNul(to);
  if (from.empty() || to.empty() || platform::HasWildcards(from) || platform::HasWildcards(to)) return false;
  auto src = platform::HostPath(from);
  auto dst = platform::HostPath(to);
  struct stat st;
  if (!src || !dst || !platform::StatHost(*src, st) || !S_ISREG(st.st_mode)) return false;
  // A target ending in a separator names a directory, one that must be
  // there: never a file of the directory's name.
  if ((to.back() == '\\' || to.back() == '/') && !platform::IsDirectory(*dst)) return false;
  const std::string own_name = src->substr(src->rfind('/') + 1);
  // Into a directory: under the file's own name, matched there without
  // regard to case as every name is (joined to the host path: the DOS
  // name and the file's name may not fit in one text together).
  if (platform::IsDirectory(*dst)) dst = platform::HostEntry(*dst, platform::Cp437Name(own_name));
  if (ChannelHoldsFile(*dst)) return false;
  if (static_cast<std::uint64_t>(st.st_size) < kProgressFrom)
    return CopyHostFile(*src, *dst, nullptr, platform::NewOwner::Copier);
  ShownProgress shown;
  shown.name = Text(platform::Cp437Name(own_name));
  shown.total = static_cast<std::uint64_t>(st.st_size);
  for (int c = 1; c <= platform::kCols; ++c) shown.saved[c - 1] = platform::CellAt(24, c);
  const CopyProgress progress{ShowProgress, &shown};
  const bool ok = CopyHostFile(*src, *dst, &progress, platform::NewOwner::Copier);
  for (int c = 1; c <= platform::kCols; ++c) {
    const char ch = static_cast<char>(shown.saved[c - 1].ch);
    platform::DirectWrite(24, c, std::string_view(&ch, 1), shown.saved[c - 1].attr);
  }
  return ok;
}

}  // namespace

Text CopyProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total) {
  constexpr std::size_t kBar = 40;
  const std::uint64_t whole = std::max<std::uint64_t>(total, 1);
  const std::size_t filled = static_cast<std::size_t>(std::min(done, whole) * kBar / whole);
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(std::min(done, whole) * 100 / whole));
  std::string head = " Copying " + std::string(name.substr(0, 24));
  head.resize(34, ' ');
  std::string line = head + std::string(filled, '\xDB') + std::string(kBar - filled, '\xB0') + " " + percent;
  line.resize(platform::kCols, ' ');
  return Text(line);
}

void CmdCd() {
  Text dir = platform::UpperCase(vars::SubstitutedArg(2).view());
  // Home is gone back to by its host path: its DOS name may be too long
  // for a text, or name another entry of the same name but for case.
  if (dir == "HOME") return Outcome(platform::ChangeToHostDirectory(lang::HomeHostDirectory()), kCdOutcome);
  Outcome(ChangeToDirectory(dir.view()), kCdOutcome);
}

// The directory is made in the case the script wrote its name.
void CmdMd() { Outcome(MakeDirectory(vars::SubstitutedArg(2).view()), kMdOutcome); }

void CmdRd() {
  Outcome(RemoveDirectory(platform::UpperCase(vars::SubstitutedArg(2).view()).view()), kRdOutcome);
}

void CmdGd() {
  Text dir = platform::CurrentDirectory();
  if (dir.empty()) {
    const std::string& host = platform::CurrentHostDirectory();
    if (platform::IsDirectory(host))
      platform::SayAtExit("vano: the DOS name of the current directory " + host +
                          " is longer than 255 characters");
    lang::Abort(lang::kNoCurrentDirectory);
  }
  if (!vars::SetText(lang::Arg(2).view(), dir.view())) lang::Abort(lang::kDirectoryNotStored);
}

// "/EXIST" and "/SIZE" find a file the user can read, also one that cannot
// be written (read-only, on read-only media, another user's).
void CmdExist() {
  auto host = platform::HostPath(vars::SubstitutedArg(2).view());
  int fd = host ? platform::OpenForReading(*host) : -1;
  if (fd >= 0) close(fd);
  Outcome(fd >= 0, kExistOutcome);
}

void CmdRename() {
  Outcome(RenameFile(vars::SubstitutedArg(2).view(), vars::SubstitutedArg(3).view()), kRenameOutcome);
}

void CmdErase() { Outcome(EraseFile(vars::SubstitutedArg(2).view()), kEraseOutcome); }

void CmdFree() {
  int drive = FreeDrive();
  double free = static_cast<double>(platform::FreeBytes(drive));
  if (!vars::SetNumber(vars::kDiskFree, free)) lang::Abort(lang::kNumberNotStored);
  if (lang::ArgCount() < 3) return;
  // Today's installers need gigabytes: the bytes needed may pass 2^31.
  std::optional<std::int64_t> needed = vars::ParseByteCount(vars::SubstitutedArg(3).view());
  if (!needed) lang::Abort(lang::kNotANumber);
  if (free >= static_cast<double>(*needed)) return;
  lang::JumpToOutcome(lang::ArgCount() >= kFreeOutcome.label_word
                          ? vars::SubstitutedArg(kFreeOutcome.label_word).view()
                          : kFreeOutcome.error,
                      true);
}

void CmdSize() {
  auto host = platform::HostPath(vars::SubstitutedArg(2).view());
  int fd = host ? platform::OpenForReading(*host) : -1;
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) != 0) {
    close(fd);
    fd = -1;
  }
  double size = -1;
  if (fd >= 0) size = static_cast<double>(st.st_size);
  if (!vars::SetNumber(vars::kFileSize, size)) lang::Abort(lang::kNumberNotStored);
  Text date, time;
  if (fd >= 0) {
    platform::DosStamp stamp = platform::StampOf(st.st_mtime);
    date = StampDate(stamp);
    time = StampTime(stamp);
  }
  if (!vars::SetText(vars::kFileDate, date.view()) || !vars::SetText(vars::kFileTime, time.view()))
    lang::Abort(lang::kVariableNotStored);
  if (fd >= 0) close(fd);
}

// "/COPY" and "/MDPATH" are extensions of the language for installers; a
// script of the name, where one is found, is called in their place (the
// dispatcher sees to that).
void CmdCopy() {
  Outcome(CopyFile(vars::SubstitutedArg(2).view(), vars::SubstitutedArg(3).view()), kCopyOutcome);
}

void CmdMdPath() { Outcome(MakeDirectoryPath(vars::SubstitutedArg(2).view()), kMdPathOutcome); }

}  // namespace io
