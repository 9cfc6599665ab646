// The file picker: "/DIR" and the substitution forms "$P", "$F", "$E".
//
// The user picks a file from a list of one directory's entries in a framed
// window at the top-left of the screen. Masks and results are DOS names
// (drive letter, backslashes, upper case); the list is read from the host
// directory the mask names. The list record and its key table are declared
// here so that they can be checked without a screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"
#include "platform/text.h"

namespace io {

using platform::Text;

// Lets the user pick a file by the mask; form is "$P", "$F" or "$E". The
// result text: the pick in that form, empty on Esc, or a message.
Text PickFile(std::string_view mask, std::string_view form);

void CmdDir();

struct PickEntry {
  std::string host_name;       // the entry's name on the host
  Text shown;                  // as listed: the host name in code page 437, in its own case
  bool is_dir = false;         // a directory (".." included)
  std::uint64_t size = 0;      // bytes, for a file
  platform::DosStamp stamp{};  // last modification, local time
};

// The 40-character line of an entry: name, size or "<dir>", date, time. A
// name longer than its 12 places shows its first 11 characters and the mark
// kCutMark, so that a cut name is never taken for a whole one.
Text FormatPickEntry(const PickEntry& e);
inline constexpr char kCutMark = '\xAF';  // "»"
// The highlighted entry's whole name as the bottom frame line shows it:
// with a blank on each side, cut with kCutMark to the room there is.
Text WholeNameLabel(const PickEntry& e, std::size_t room);

enum class PickStep { None, Choose, Cancel };

struct PickCursor {
  int current = 0;        // the highlighted entry
  int top = 0;            // the first visible entry
  bool extended = false;  // a 0 came: the next code is a scan code
  bool ctrl_q = false;    // a Ctrl-Q came: the next key completes the pair
};

inline constexpr int kPickRows = 20;  // entries visible at once

// The list's result codes; each has its result text.
enum class PickCode { Chosen, PathNotFound, NoMatch, NewFile, NoMemory, Critical };

struct PickList {
  std::string host_dir;            // the search directory, host path
  Text dir;                        // the same in DOS form
  Text file_mask;                  // the mask's last part, upper-cased
  std::vector<PickEntry> entries;  // directories first, then files
  PickCursor cursor;               // highlight and scrolling
};

// Builds the list of the search directory, at most 500 entries, files taking
// the room first, and puts the highlight on the first file. The first list
// of a pick that would hold nothing but ".." is "no matching files"; after
// the user has entered a directory such a list is shown, so that the way
// back is there.
PickCode ReadDirectory(PickList& l, bool first_build);

// Applies one key code of the list's key table to the highlight; a typed
// character moves it to the next entry whose name starts with it.
PickStep ApplyPickKey(PickCursor& c, const std::vector<PickEntry>& entries, int code);

}  // namespace io
