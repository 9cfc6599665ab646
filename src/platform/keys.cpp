// The named keys and the Alt scan codes.
#include "platform/keys.h"

namespace platform {

namespace {

// Extended keys hold code 0 and their scan code; a scan of -1 marks a key that gives a character
// code alone. The table is static, so the span and pointers handed out below stay valid for the
// whole run.
constexpr NamedKey kNamedKeys[] = {
    {"ENTER", key::kEnter, -1},
    {"ESC", key::kEsc, -1},
    {"TAB", key::kTab, -1},
    {"BS", key::kBackspace, -1},
    {"SPACE", key::kSpace, -1},
    {"C-BS", key::kCtrlBackspace, -1},
    {"C-BREAK", key::kCtrlBreak, -1},
    {"UP", 0, scan::kUp},
    {"DOWN", 0, scan::kDown},
    {"LEFT", 0, scan::kLeft},
    {"RIGHT", 0, scan::kRight},
    {"HOME", 0, scan::kHome},
    {"END", 0, scan::kEnd},
    {"PGUP", 0, scan::kPgUp},
    {"PGDN", 0, scan::kPgDn},
    {"INS", 0, scan::kIns},
    {"DEL", 0, scan::kDel},
    {"F1", 0, scan::kF1},
    {"F2", 0, scan::kF2},
    {"F3", 0, scan::kF3},
    {"F4", 0, scan::kF4},
    {"F5", 0, scan::kF5},
    {"F6", 0, scan::kF6},
    {"F7", 0, scan::kF7},
    {"F8", 0, scan::kF8},
    {"F9", 0, scan::kF9},
    {"F10", 0, scan::kF10},
    {"F11", 0, scan::kF11},
    {"F12", 0, scan::kF12},
    {"C-LEFT", 0, scan::kCtrlLeft},
    {"C-RIGHT", 0, scan::kCtrlRight},
    {"C-HOME", 0, scan::kCtrlHome},
    {"C-END", 0, scan::kCtrlEnd},
};

}  // namespace

std::span<const NamedKey> NamedKeys() { return kNamedKeys; }

const NamedKey* FindNamedKey(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return &k;
  return nullptr;
}

// Strips prefixes into mods until the rest names a key, then turns key and mods into a code pair.
// code and scan may already be overwritten when it answers false.
bool FindModifiedKey(std::string_view name, int& code, int& scan) {
  int mods = 0;
  for (;;) {
    // The whole remaining name is looked up before a prefix is taken off, so "C-LEFT" finds its
    // own entry, 115, with mods still 0.
    if (const NamedKey* k = FindNamedKey(name)) {
      code = k->code;
      scan = k->scan;
      break;
    }
    // "A--" arrives here as "-" and ends as 0 and 130. The cast keeps bytes above 127 from turning
    // negative.
    if (mods == modifier::kAlt && name.size() == 1) {
      code = static_cast<unsigned char>(name[0]);
      scan = -1;
      break;
    }
    static constexpr std::string_view kPrefixes[] = {"S-", "A-", "C-"};
    int bit = 0;
    // The order of kPrefixes must match the modifier bits: 1 << i gives Shift 1, Alt 2, Ctrl 4.
    for (int i = 0; i < 3; ++i)
      if (name.size() > 2 && name.substr(0, 2) == kPrefixes[i]) bit = 1 << i;
    // Refusing a repeated prefix also bounds the loop.
    if (bit == 0 || (mods & bit)) return false;
    mods |= bit;
    name.remove_prefix(2);
  }
  if (mods == 0) return true;
  if (code == 0 && scan >= 0) {
    const int modified = ModifiedScan(scan, mods);
    // An unchanged scan code means the key has no Alt or Ctrl form; with Shift alone it is a valid
    // answer, as for "S-UP", 72.
    if (modified == scan && (mods & (modifier::kAlt | modifier::kCtrl))) return false;
    scan = modified;
    return true;
  }
  if (mods != modifier::kAlt || AltScan(code) < 0) return false;
  // scan must be taken before code is cleared, since it is derived from it.
  scan = AltScan(code);
  code = 0;
  return true;
}

int AltScan(int code) {
  // The rows of the keyboard from the scan code of each row's first key,
  // unshifted and shifted.
  struct Row {
    int first;
    std::string_view plain, shifted;
  };
  // Both strings of a row must stay aligned, as the index is added to first: "S" is at 1 in the
  // row of 30, so 31.
  static constexpr Row kRows[] = {
      {16, "qwertyuiop[]", "QWERTYUIOP{}"},
      {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
      {120, "1234567890-=", "!@#$%^&*()_+"},
  };
  switch (code) {
    case key::kBackspace:
    case key::kCtrlBackspace: return 14;
    case key::kTab: return 165;
    case key::kEnter: return 28;
    default: break;
  }
  if (code <= key::kSpace || code >= 127) return -1;
  const char c = static_cast<char>(code);
  for (const Row& r : kRows)
    for (std::string_view keys : {r.plain, r.shifted})
      if (std::size_t i = keys.find(c); i != std::string_view::npos) return r.first + static_cast<int>(i);
  return -1;
}

int ModifiedScan(int scan, int modifiers) {
  struct Codes {
    int plain, shift, ctrl, alt;
  };
  static constexpr Codes kCodes[] = {
      {scan::kHome, scan::kHome, scan::kCtrlHome, 151},
      {scan::kUp, scan::kUp, scan::kCtrlUp, 152},
      {scan::kPgUp, scan::kPgUp, 132, 153},
      {scan::kLeft, scan::kLeft, scan::kCtrlLeft, 155},
      {scan::kRight, scan::kRight, scan::kCtrlRight, 157},
      {scan::kEnd, scan::kEnd, scan::kCtrlEnd, 159},
      {scan::kDown, scan::kDown, scan::kCtrlDown, 160},
      {scan::kPgDn, scan::kPgDn, 118, 161},
      {scan::kIns, scan::kIns, 146, 162},
      {scan::kDel, scan::kDel, 147, 163},
      {scan::kF11, 135, 137, 139},
      {scan::kF12, 136, 138, 140},
  };
  Codes k{-1, -1, -1, -1};
  if (scan >= scan::kF1 && scan <= scan::kF10) {
    const int i = scan - scan::kF1;
    // F3 is 61, so i is 2 and the codes are 86, 96 and 106.
    k = {scan, 84 + i, 94 + i, 104 + i};
  }
  for (const Codes& c : kCodes)
    if (c.plain == scan) k = c;
  // FindModifiedKey relies on getting an unknown scan code back unchanged.
  if (k.plain < 0) return scan;
  if (modifiers & modifier::kAlt) return k.alt;
  if (modifiers & modifier::kCtrl) return k.ctrl;
  if (modifiers & modifier::kShift) return k.shift;
  return k.plain;
}

}  // namespace platform
