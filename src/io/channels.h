// The ten text-file channels: "/OPEN", "/READ", "/WRITE", "/SEARCH",
// "/FILEPOS", "/FILESEEK" and "/CLOSE".
//
// Channels are numbered 1 to 10. A channel is empty, open (its text file
// open for reading or for writing) or failed (a record whose open failed).
// Positions are byte offsets from the start of the file; a channel's
// position is its logical one, buffered data accounted for. They are kept
// in 64 bits, so files of several gigabytes read and search correctly, and
// are clamped to the 32-bit range where a script sees them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_search.h"
#include "io/text_file.h"
#include "lang/script_file.h"
#include "platform/dosfs.h"
#include "platform/text.h"

namespace io {

using platform::Text;

inline constexpr int kChannelCount = 10;
struct Channel {
  TextFile file;           // the channel's text file
  Text name;               // the file name from the "/OPEN" line
  std::string host;        // the host path that name resolved to at the open
  char mode = 'R';         // 'R' read, 'W' write a new file, 'A' append
  std::int64_t saved = 0;  // start of the next line as of the last successful "/OPEN", "/READ" or "/SEARCH"
  platform::Replacement replacement;  // writing with a backup: the new file's place beside the original
  std::string replaces;  // the host file that the new file takes the place of at the close; empty: none
  // The file as the last "/SEARCH" opened it again, and the run's count of
  // file writes then: while both hold, the next search keeps the file open
  // with the form it was judged to have.
  lang::FileIdentity searched;
  std::uint64_t searched_writes = ~std::uint64_t{0};  // none
  // When the last search that opened the file again did so, and the window
  // of the file the searches since have scanned: for a short time after
  // that look, while no file was written, a search scans the view.
  std::chrono::steady_clock::time_point looked;
  SearchView view;
  // The text the last "/SEARCH" looked for, as it searched it, and whether
  // it upper-cased: while the next search's are the same, it searches with
  // the searcher made then (m 0: none made).
  std::string needle;
  bool needle_fold = false;
  Searcher searcher;
};

struct ChannelTable {
  std::array<std::unique_ptr<Channel>, kChannelCount> slots;  // slots[n-1] is channel n; null when empty
  platform::Replacement copying;  // a copy under way (a backup, the start of an "A" with a backup)
};

extern ChannelTable g_channels;

void InitChannels();
// True when a channel holds the host file open (also as the file that a
// write with a backup will replace).
bool ChannelHoldsFile(const std::string& host);
// Closes every open channel with its buffered output written; output that
// cannot be written is reported on standard error. A file opened with a
// backup for writing takes its new content only with commit set (the run's
// normal end: its last line, "/HALT"); at every other way out (an abort, a
// stop request) it stays as it was, and standard error says so.
void CloseAllChannels(bool commit);

// Told how far a copy has come: show(context, bytes copied so far).
struct CopyProgress {
  void (*show)(void* context, std::uint64_t done);
  void* context;
};
// Copies a file byte for byte to a new one that takes the place of to only
// when it is whole (a disk that fills, or a run stopped on the way, leaves
// to as it was), with the permission bits of from and, as owner says,
// its owner (a backup) or the running user as owner (a copy: no set-ID
// bits then); holes stay holes. Never over from itself, a directory or a
// read-only file. A stop request is seen between blocks of 1 MiB;
// progress, when given, hears of each. False when it could not be made.
bool CopyHostFile(const std::string& from, const std::string& to, const CopyProgress* progress,
                  platform::NewOwner owner);

// The fields of a line for "/READ": split at each of the delimiter
// characters, at most max_fields of them. An empty delimiter set makes the
// whole line one field; a delimiter at the end makes no empty field behind it.
std::vector<Text> SplitFields(std::string_view line, std::string_view delimiters, std::size_t max_fields);
// The backup name of "/OPEN": the extension (behind the last "." after the
// last separator) replaced by ext, or "." and ext appended.
Text BackupName(std::string_view name, std::string_view ext);

void CmdOpen();
void CmdClose();
void CmdRead();
void CmdWrite();
void CmdSearch();
void CmdFilePos();
void CmdFileSeek();

}  // namespace io
