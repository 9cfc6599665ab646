// Key decoding for the terminal backend: the bytes a terminal sends become
// the codes a PC keyboard gives.
//
// A character key gives its code page 437 code (typed as UTF-8); a function
// or cursor key gives 0 followed by its scan code; Backspace gives 8 whether
// the terminal sends 8 or 127. Escape sequences are looked up in a table of
// {sequence, code, scan} records: the common forms of xterm, rxvt, the Linux
// console and VT terminals, plus the strings the terminal's own description
// gives for the same keys. A function or cursor key with Shift, Ctrl or Alt
// is read from the modifier parameter of the xterm forms (and rxvt's final
// "$", "^", "@") and gives the PC's code for it; ESC before a character key
// is Alt with that key. An escape sequence that is neither is swallowed
// whole, so an unknown key never types stray characters.
//
// Decoding is a pure function of the bytes received so far; the caller keeps
// the bytes and decides, by the time they have waited, when an incomplete
// sequence is final (a lone Esc).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct KeySequence {
  std::string bytes;  // what the terminal sends
  int code;           // the first key code: 0 for an extended key
  int scan;           // the scan code that follows the 0, or -1 for none
};

// Terminfo capability names of the keys the program knows, with their codes:
// the terminal backend adds the strings its terminal gives for them.
struct KeyCapability {
  const char* name;  // terminfo capability, e.g. "kcuu1"
  int code;
  int scan;
};

// The built-in sequences.
std::vector<KeySequence> DefaultKeySequences();
// The capabilities looked up in the terminal's description.
const std::vector<KeyCapability>& KeyCapabilities();

enum class KeyStatus {
  Key,       // a key was decoded: code (and scan when not -1)
  Ignored,   // an unknown escape sequence: length bytes are dropped
  NeedMore,  // the bytes could start a longer sequence: wait for more
};

struct DecodedKey {
  KeyStatus status;
  std::size_t length;  // bytes consumed (0 for NeedMore)
  int code;            // Key: the first code
  int scan;            // Key: the scan code after a 0, or -1
};

// Decodes the key at the front of bytes (not empty). With final set, no
// more bytes are coming for now, so an incomplete sequence is decided as it
// stands: a lone ESC is the Esc key.
DecodedKey DecodeKey(std::string_view bytes, const std::vector<KeySequence>& table, bool final);

}  // namespace platform
