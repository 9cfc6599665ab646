// Buffered text files: input read ahead, output held until the buffer
// fills or the file closes. Positions are byte offsets from the start of
// the file, kept in 64 bits.
//
// A text file is in one of two forms on the host: code page 437 with CR LF
// line ends (the form of DOS), or UTF-8 with LF line ends (the form of
// Linux tools). Lines reach the script in code page 437 either way; a
// character of a UTF-8 file that code page 437 lacks reads as "?".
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
// Bytes at the start of a file that decide its form.
inline constexpr std::size_t kFormBlock = 65536;

struct TextForm {
  bool utf8 = false;  // the text is UTF-8 (else code page 437)
  bool lf = false;    // lines end with LF alone (else CR LF)
};

// A buffered text file: input (read ahead) or output (waiting to be written).
struct TextFile {
  int fd = -1;                 // host file descriptor; -1 when not open
  bool output = false;         // open for writing; otherwise for reading
  bool write_through = false;  // a device: each "/WRITE" goes out at once
  bool stream = false;         // output to a FIFO or socket: written without blocking, the wait in poll
  bool append = false;         // output appended (O_APPEND): lines go out whole
  int write_error = 0;         // the errno of a write of this output that failed (it is not whole); 0: none
  std::int64_t fd_pos = 0;     // the host file position of fd (input: where it is set before the next read)
  bool seek_pending = false;   // input: fd is not yet at fd_pos
  std::size_t fill = 0;        // bytes held in buf
  std::size_t next = 0;        // input: the next unread byte in buf
  TextForm form;               // how the text is written on the host
  std::array<char, kTextFileBuffer> buf{};  // the buffered bytes
};

// A host path a file may be written to: no directory, not read-only.
bool IsWritableTarget(const std::string& host);
// The form of a file from its first bytes (a block of kFormBlock, or the
// whole file when cut is false). UTF-8 only when the bytes are valid UTF-8
// and hold characters beyond ASCII, so that code page 437 text is never
// taken for UTF-8; the line end from the first line end. What the bytes do
// not show (no character beyond ASCII, no line end) comes from fallback.
TextForm FormOfBlock(std::string_view block, bool cut, TextForm fallback);
// The form of a host file by its first block; fallback for an empty file
// or one that cannot be read.
TextForm FormOfFile(const std::string& host, TextForm fallback);
// Opens a host file as a text file in mode 'R', 'W' or 'A'. A file read is
// in the form its first block shows; a new file (also one that "W" empties,
// and an empty one appended to) is written in new_form; one appended to
// keeps the form it has.
bool OpenTextFile(TextFile& f, const std::string& host, char mode, TextForm new_form = {});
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
// Appends bytes as they are; false when they cannot be written.
bool WriteTextFile(TextFile& f, std::string_view bytes);
// Appends code page 437 text in the file's form, with a line end when
// asked; false when it cannot be written.
bool WriteTextLine(TextFile& f, std::string_view text, bool line_end);
// Moves an input file's next read to the offset.
void SeekTextFile(TextFile& f, std::int64_t pos);
// Moves an input file's next read to the offset, the first known bytes of
// the buffer holding the file's bytes from there; the host file is moved
// only when more is read.
void PlaceTextFile(TextFile& f, std::int64_t pos, std::size_t known);
// Writes buffered output; false when it cannot be written (errno says why).
// A FIFO or socket that takes nothing keeps the write waiting, and a stop
// request then ends the run; on the way out after a stop request, one that
// takes nothing for a second is given up.
bool FlushTextFile(TextFile& f);
// Closes the file; false when buffered output could not be written.
bool CloseTextFile(TextFile& f);

}  // namespace io
