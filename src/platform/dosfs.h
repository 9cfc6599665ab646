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
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

struct DriveTable {
  std::array<std::string, 26> root;  // host directory of each drive; empty: no such drive
  std::array<std::string, 26> cwd;   // each drive's current directory, a host path under root
  int current = 2;                   // the current drive, 0 = A:
};

extern DriveTable g_drives;

// Reads VANO_DRIVES and finds the drive that holds the host's current
// directory. False with a message for a malformed mapping.
bool InitDrives(std::string& error);
bool DriveExists(int drive);
int CurrentDrive();
// Makes the drive current, at its own current directory (its root when that
// directory has gone). False when the drive does not exist.
bool ChangeDrive(int drive);
// True when the name begins with a drive letter and a colon.
bool HasDriveLetter(std::string_view dos_name);
// The drive a DOS name names (its letter, or the current drive).
int DriveOf(std::string_view dos_name);

// How the last name of a path is spelled on the host: as the entry that
// matches it without regard to case (or as written when none does), or
// always as written (the new name of a rename that changes only its case).
enum class NameCase { Matching, AsWritten };
// The host path of a DOS name; nothing when its drive does not exist.
std::optional<std::string> HostPath(std::string_view dos_name, NameCase last_name = NameCase::Matching);
// The DOS form of a host path ("C:\USR\BIN"); empty when no drive holds it.
Text DosPath(std::string_view host_path);
// The full DOS path of a DOS name: drive and directory added where missing,
// "." and ".." resolved, upper-cased. Empty when its drive does not exist.
Text FullPathName(std::string_view dos_name);
// The current directory of the current drive, DOS form; empty when that
// directory no longer exists.
Text CurrentDirectory();
// Changes the current directory of the drive the name is on (it does not
// make that drive current). False when it is not a directory that can be
// entered.
bool ChangeDirectory(std::string_view dos_name);
// True when the host directory is the current directory or the root of a drive.
bool IsDriveRootOrCurrent(const std::string& host_path);

bool IsRegularFile(const std::string& host_path);
bool IsDirectory(const std::string& host_path);
// A file DOS sees as read-only: an ordinary file without any write
// permission bit. The bits decide, not access(), so that the rule holds also
// for a program running as root.
bool IsReadOnly(const std::string& host_path);
// Opens an ordinary file for reading and writing as DOS does: a directory, a
// device or a read-only file does not open. Answers the descriptor or -1.
int OpenReadWrite(const std::string& host_path);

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
// The host name of a code page 437 name component, and back.
std::string HostName(std::string_view cp437_name);
std::string Cp437Name(std::string_view host_name);

}  // namespace platform
