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
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace io {

using platform::Text;

inline constexpr int kChannelCount = 10;
// Bytes a text file buffers between the script and the host file.
inline constexpr std::size_t kTextFileBuffer = 4096;
// The block the search reads at a time.
inline constexpr std::size_t kSearchBlock = 32767;

// A buffered text file: input (read ahead) or output (waiting to be written).
struct TextFile {
  int fd = -1;                    // host file descriptor; -1 when not open
  bool output = false;            // open for writing; otherwise for reading
  bool write_through = false;     // a device: each "/WRITE" goes out at once
  std::int64_t fd_pos = 0;        // the host file position of fd
  std::size_t fill = 0;           // bytes held in buf
  std::size_t next = 0;           // input: the next unread byte in buf
  std::array<char, kTextFileBuffer> buf{};  // the buffered bytes
};

struct Channel {
  TextFile file;        // the channel's text file
  Text name;            // the file name from the "/OPEN" line
  std::string host;     // the host path that name resolved to at the open
  char mode = 'R';      // 'R' read, 'W' write a new file, 'A' append
  std::int64_t saved = 0;  // start of the next line as of the last successful "/OPEN", "/READ" or "/SEARCH"
};

struct ChannelTable {
  std::array<std::unique_ptr<Channel>, kChannelCount> slots;  // slots[n-1] is channel n; null when empty
};

extern ChannelTable g_channels;

void InitChannels();
// Closes every open channel with its buffered output written; output that
// cannot be written is reported on standard error.
void CloseAllChannels();

// Opens a host file as a channel's text file in mode 'R', 'W' or 'A'.
bool OpenTextFile(TextFile& f, const std::string& host, char mode);
// The logical position: the next byte the script reads or writes.
std::int64_t TextFilePosition(const TextFile& f);
// True at the end of the data: the end of the file or a Ctrl-Z.
bool AtEndOfData(TextFile& f);
// Reads the next line: it ends at CR, CR LF or a lone LF, or before a
// Ctrl-Z or the end of the file; past 255 characters the rest is skipped.
// False on a read error (the line holds what was read).
bool ReadTextLine(TextFile& f, Text& line);
// Appends bytes; false when they cannot be written.
bool WriteTextFile(TextFile& f, std::string_view bytes);
// Moves an input file's next read to the offset.
void SeekTextFile(TextFile& f, std::int64_t pos);
// Closes the file; false when buffered output could not be written.
bool CloseTextFile(TextFile& f);

// The fields of a line for "/READ": split at each of the delimiter
// characters, at most max_fields of them. An empty delimiter set makes the
// whole line one field; a delimiter at the end makes no empty field behind it.
std::vector<Text> SplitFields(std::string_view line, std::string_view delimiters, std::size_t max_fields);
// The backup name of "/OPEN": the extension (behind the last "." after the
// last separator) replaced by ext, or "." and ext appended.
Text BackupName(std::string_view name, std::string_view ext);
// The offset of the first occurrence of the text in the file from start
// on, bytes upper-cased before comparing when fold is set; -1 when none.
std::int64_t FindInFile(int fd, std::int64_t start, std::string_view text, bool fold);
// The start of the line holding the offset: just behind the last CR or LF
// before it, or 0.
std::int64_t LineStartBefore(int fd, std::int64_t pos);

void CmdOpen();
void CmdClose();
void CmdRead();
void CmdWrite();
void CmdSearch();
void CmdFilePos();
void CmdFileSeek();

}  // namespace io
