// Buffered text files: input read ahead, output held until the buffer
// fills or the file closes. Positions are byte offsets from the start of
// the file, kept in 64 bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace io {

using platform::Text;

// Bytes a text file buffers between the script and the host file.
inline constexpr std::size_t kTextFileBuffer = 4096;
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

// A host path a file may be written to: no directory, not read-only.
bool IsWritableTarget(const std::string& host);
// Opens a host file as a text file in mode 'R', 'W' or 'A'.
bool OpenTextFile(TextFile& f, const std::string& host, char mode);
// Makes an open descriptor an output text file, at the descriptor's position.
void AdoptOutputFile(TextFile& f, int fd);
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

}  // namespace io
