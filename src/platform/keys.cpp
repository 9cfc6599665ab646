// The named keys and the Alt scan codes.
#include "platform/keys.h"

namespace platform {

namespace {

// Key names and Alt characters are turned into key codes here. An entry with scan -1 stands for
// one code; the others stand for 0 and then the scan code, which ParseKeys pushes as two keys. The
// table is constant, so pointers and spans into it stay valid for the whole run.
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

int AltScan(char c) {
  // The letter rows of the keyboard, each from the scan code of its first key.
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kFirst[] = {16, 30, 44};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  // A letter's index in its row is added to the row's first code: "D" has index 2 in the second
  // row, so 30 + 2 = 32.
  for (int r = 0; r < 3; ++r)
    if (std::size_t i = kRows[r].find(c); i != std::string_view::npos) return kFirst[r] + static_cast<int>(i);
  // "1" to "9" give 120 to 128; "0" comes after "9", not before "1", hence its own case.
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return -1;
}

}  // namespace platform
