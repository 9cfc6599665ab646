// DOS names on the host file system.
//
// Drive letters map to host directories (VANO_DRIVES, "C=/srv/dos;D=/mnt";
// without it C: is the host root "/"). A DOS name - an optional drive letter
// and colon, components separated by "\" or "/", in code page 437, any case -
// resolves against the host case-insensitively, an exact match first; a
// component that does not exist keeps the spelling the script gave it, so
// names are created in the case the script wrote.
// Paths reported to scripts are in DOS form: drive letter, colon, backslash,
// components upper-cased. Each drive keeps its own current directory.
//
// A name ends at its first NUL byte, before anything looks at it; a
// component ending in dots ("README.") names the host entry without them.
//
// With VANO_DRIVES the mapped directories are a boundary: every host access
// below (the *Host functions and the tests built on them) resolves the path
// beneath its drive's root, one component at a time and without letting the
// kernel follow a link, so a symbolic link that leads outside its drive
// (or a path outside every drive) is not there. Links that stay inside
// work as usual. Without VANO_DRIVES the host is used as it is.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

constexpr std::array<int, 26> MissingRoots() {
  std::array<int, 26> fds{};
  fds.fill(-1);
  return fds;
}

struct DriveTable {
  std::array<std::string, 26> root;  // host directory of each drive; empty: no such drive
  // With VANO_DRIVES, each root as it was found at the start (O_PATH), -1
  // for none: names are resolved from it, so that a root renamed away and
  // replaced (by a link, another directory) while the script runs is
  // still the drive.
  std::array<int, 26> root_fd = MissingRoots();
  std::array<std::string, 26> cwd;  // each drive's current directory, a host path under root
  int current = 2;                  // the current drive, 0 = A:
  bool confined = false;            // VANO_DRIVES is set: no access outside the roots
};

extern DriveTable g_drives;

// Reads VANO_DRIVES and finds the drive that holds the host's current
// directory. False with a message for a malformed mapping, or one whose
// root does not exist or is no directory.
bool InitDrives(std::string& error);

// What a host entry of that mode is, for messages: "a file", "a FIFO",
// "a character device", ...
const char* KindOfEntry(mode_t mode);
bool DriveExists(int drive);
int CurrentDrive();
// Makes the drive current, at its own current directory (its root when that
// directory has gone). False when the drive does not exist.
bool ChangeDrive(int drive);
// The part of a name before its first NUL byte.
std::string_view CutAtNul(std::string_view name);
// True when the name begins with a drive letter and a colon.
bool HasDriveLetter(std::string_view dos_name);
// The drive a DOS name names (its letter, or the current drive).
int DriveOf(std::string_view dos_name);
// The last name of a DOS name: what follows its last "\" or "/", else
// what follows its drive ("C:" alone has none), else the whole name. A ":"
// elsewhere is part of a name (one a host entry may hold).
std::string_view DosLastName(std::string_view dos_name);

// How the last name of a path is spelled on the host: as the entry that
// matches it without regard to case (or as written when none does), or
// always as written (the new name of a rename that changes only its case).
enum class NameCase { Matching, AsWritten };
// The host path of a DOS name; nothing when its drive does not exist.
std::optional<std::string> HostPath(std::string_view dos_name, NameCase last_name = NameCase::Matching);
// The host path of a name in a host directory, matched as every name is:
// the entry of that spelling, else one that matches without regard to
// case, else as written.
std::string HostEntry(const std::string& dir, std::string_view cp437_name);
// The DOS form of a host path ("C:\USR\BIN"); empty when no drive holds it.
// A form longer than a text holds is cut at 255 characters: it then names
// another path, and serves only to be shown.
Text DosPath(std::string_view host_path);
// The same, whole: nothing when no drive holds the path or its DOS form is
// longer than 255 characters.
std::optional<Text> WholeDosPath(std::string_view host_path);
// The full DOS path of a DOS name: drive and directory added where missing,
// "." and ".." resolved, upper-cased. Empty when its drive does not exist.
Text FullPathName(std::string_view dos_name);
// The current directory of the current drive, DOS form; empty when that
// directory no longer exists or its DOS form is longer than 255 characters.
Text CurrentDirectory();
// The current directory of the current drive, host form.
const std::string& CurrentHostDirectory();
// Changes the current directory of the drive the name is on (it does not
// make that drive current). False when it is not a directory that can be
// entered.
bool ChangeDirectory(std::string_view dos_name);
// Makes the drive that holds the host directory current and that directory
// its current one. False when no drive holds it or it cannot be entered.
bool ChangeToHostDirectory(const std::string& host_path);
// True when the host directory is the current directory or the root of a drive.
bool IsDriveRootOrCurrent(const std::string& host_path);

// Host access, confined beneath the drive roots when VANO_DRIVES is set.
// Each follows symbolic links (that stay inside) unless it says otherwise,
// and answers as the host call it stands for does (-1 or false with errno).
int OpenHost(const std::string& host_path, int flags, mode_t mode = 0);
bool StatHost(const std::string& host_path, struct stat& st);
// The entry itself, a link not followed.
bool LstatHost(const std::string& host_path, struct stat& st);
DIR* OpenHostDir(const std::string& host_path);
bool MakeHostDir(const std::string& host_path);
bool RemoveHostDir(const std::string& host_path);
// Removes the entry itself (a link, not what it points to).
bool UnlinkHost(const std::string& host_path);
// Renames the entry itself, never over an existing one.
bool RenameHostNoReplace(const std::string& from, const std::string& to);
// Renames the entry itself, replacing what has the new name.
bool RenameHost(const std::string& from, const std::string& to);
bool ChangeHostDir(const std::string& host_path);
bool CanEnterHostDir(const std::string& host_path);

// A new file that takes the place of a host file once it is whole. Until
// then it has no name (a file that vanishes with its last descriptor, also
// when the process is killed) where the file system allows it, else a short
// name of its own beside the file (".vano-PID-N"), however long the file's
// own name is. The file it replaces is never written.
struct Replacement {
  int dir = -1;      // the directory of the file replaced
  std::string name;  // the file's name in it
  std::string temp;  // the new file's own name there; empty while it has none
};
// Makes the new file for a host path (a link in its last name is not
// followed: the entry itself is replaced), with the owner, group,
// permission bits and access list of the original: like is its status,
// original a descriptor of it, or -1 when the file at host_path is the
// original. The owner and group are kept where the process may set them.
// It is never more readable than the original: it is made with no
// permission bits, a group that cannot be kept gets no more than others
// have, and where the original's access list cannot be kept only the
// owner has access. A copy (NewOwner::Copier) belongs to the running user
// instead and keeps only the permission bits: no set-ID bits, no access
// list. Answers the descriptor, open for writing, or -1 with errno.
enum class NewOwner { Original, Copier };
int CreateReplacement(const std::string& host_path, const struct stat& like, int original, Replacement& r,
                      NewOwner owner = NewOwner::Original);
// Gives the new file (open as fd) the place of the file, replacing it in
// one step; false with errno (the file replaced is then as it was). r is
// released either way; fd stays open.
bool CommitReplacement(Replacement& r, int fd);
// Removes the new file's own name, if it has one, and releases r.
void DropReplacement(Replacement& r);

bool IsRegularFile(const std::string& host_path);
bool IsDirectory(const std::string& host_path);
// A file DOS sees as read-only: an ordinary file without any write
// permission bit. The bits decide, not access(), so that the rule holds also
// for a program running as root.
bool IsReadOnly(const std::string& host_path);
// Opens an ordinary file for reading (a read-only one too, and one on
// read-only media); a directory or a device does not open. Answers the
// descriptor or -1.
int OpenForReading(const std::string& host_path);

// Free bytes available to the user on the file system of a drive (0 = A:),
// capped at 2^53; -1 when the drive does not exist.
std::int64_t FreeBytes(int drive);

// A DOS time stamp: local time, seconds in steps of two, years from 1980.
struct DosStamp {
  int year;    // 1980 and later
  int month;   // 1-12
  int day;     // 1-31
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-58, even
};
DosStamp StampOf(std::time_t modified);

// A host directory and a name in it, one "/" between them.
std::string JoinHost(const std::string& dir, const std::string& name);
// A host search path ("/usr/bin:/bin") in DOS form ("C:\USR\BIN;C:\BIN").
std::string DosSearchPath(std::string_view host_path_list);
// A DOS search path in host form, the other way round; a part without a
// host form (a drive that maps nowhere) is left out.
std::string HostSearchPath(std::string_view dos_path_list);
// True when the host path names something a confined script cannot have
// put there: without VANO_DRIVES always; with it, when the path exists and,
// links followed, lies outside every drive's root.
bool OutsideDrives(const std::string& host_path);
// The host search path without what a confined script could put on it:
// relative and empty entries, and directories that do not exist or lie
// inside a drive (links followed). Without VANO_DRIVES the list as it is.
std::string SearchPathOutsideDrives(std::string_view host_path_list);
// The host name of a code page 437 name component, and back.
std::string HostName(std::string_view cp437_name);
std::string Cp437Name(std::string_view host_name);

}  // namespace platform
