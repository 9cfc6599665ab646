// The keys of a PC keyboard, named once: the codes of the control keys, the
// scan codes that follow a 0 for the extended keys, and the names the
// headless key script ("VANO_KEYS") gives them. The headless key names, the
// terminal's decoder, the line editor and the file picker all read them
// from here.
#pragma once

#include <span>
#include <string_view>

namespace platform {

// Codes of keys that give a character code of their own.
namespace key {
inline constexpr int kCtrlBreak = 3;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kSpace = 32;
inline constexpr int kCtrlBackspace = 127;
}  // namespace key

// Scan codes of the extended keys: the key gives 0, then its scan code.
namespace scan {
inline constexpr int kCtrlAt = 3;  // Ctrl-@ gives 0 and 3
inline constexpr int kShiftTab = 15;
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63;
inline constexpr int kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
inline constexpr int kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlHome = 119;
inline constexpr int kF11 = 133, kF12 = 134;
inline constexpr int kCtrlUp = 141, kCtrlDown = 145;
}  // namespace scan

// Shift, Alt and Ctrl held with a function or cursor key, as bits in the
// order of the xterm modifier parameter (the parameter less one).
namespace modifier {
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4;
}

// The scan code of a function or cursor key (given by its plain scan code)
// with modifiers held, as the PC BIOS gives it: Alt counts before Ctrl and
// Ctrl before Shift; Shift leaves a cursor key as it is. A scan code that
// is no such key stays as it is.
int ModifiedScan(int scan, int modifiers);

struct NamedKey {
  std::string_view name;  // the name in "VANO_KEYS" (upper case, without "<" and ">")
  int code;               // the first code: 0 for an extended key
  int scan;               // the scan code after the 0, or -1 for none
};

// Every named key, in one table.
std::span<const NamedKey> NamedKeys();
// The key of a name (upper case), or nullptr.
const NamedKey* FindNamedKey(std::string_view name);
// The key of a name with modifiers (upper case): a named key; "S-", "C-"
// and "A-" (in any order) before a named function or cursor key; "A-"
// before a character or a named character key. Answers false for none.
bool FindModifiedKey(std::string_view name, int& code, int& scan);

// Alt with a character key (a letter, a digit, punctuation, Backspace,
// Enter or Tab, given by its code): the scan code a PC gives after a 0 for
// that key's place on the keyboard (a US layout; a shifted symbol is its
// key's, since Alt ignores Shift); -1 for any other code.
int AltScan(int code);

}  // namespace platform
