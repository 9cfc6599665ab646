// DOS names on the host file system.
//
// Drive letters map to host directories (VANO_DRIVES, "C=/srv/dos;D=/mnt";
// without it C: is the host root "/"). A DOS name - an optional drive letter
// and colon, components separated by "\" or "/", in code page 437, any case -
// resolves against the host case-insensitively, an exact match first; a
// component that does not exist keeps the spelling the script gave it.
// Paths reported to scripts are in DOS form: drive letter, colon, backslash,
// components upper-cased. Each drive keeps its own current directory.
#pragma once

#include <array>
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
bool ChangeDrive(int drive);
// The drive a DOS name names (its letter, or the current drive).
int DriveOf(std::string_view dos_name);

// The host path of a DOS name; nothing when its drive does not exist.
std::optional<std::string> HostPath(std::string_view dos_name);
// The DOS form of a host path ("C:\USR\BIN"); empty when no drive holds it.
Text DosPath(std::string_view host_path);
// The full DOS path of a DOS name: drive and directory added where missing,
// "." and ".." resolved, upper-cased. Empty when its drive does not exist.
Text FullPathName(std::string_view dos_name);
// The current directory of the current drive, DOS form.
Text CurrentDirectory();
// Changes the current directory of the drive the name is on (it does not
// make that drive current). False when it is not a directory.
bool ChangeDirectory(std::string_view dos_name);

bool IsRegularFile(const std::string& host_path);
bool IsDirectory(const std::string& host_path);

// A host search path ("/usr/bin:/bin") in DOS form ("C:\USR\BIN;C:\BIN").
std::string DosSearchPath(std::string_view host_path_list);
// The host name of a code page 437 name component, and back.
std::string HostName(std::string_view cp437_name);
std::string Cp437Name(std::string_view host_name);

}  // namespace platform
