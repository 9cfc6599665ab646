// Key decoding: escape sequences by table, UTF-8 characters to code page
// 437, and the few bytes a PC keyboard gives differently from a terminal.
#include "platform/terminal_keys.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {

namespace {

using namespace scan;

struct BuiltIn {
  std::string_view bytes;
  int code;
  int scan;
};

// Normal and application cursor modes of xterm and its kin, the VT220
// editing keys, rxvt's Home/End and Ctrl forms, the Linux console's F1-F5.
constexpr BuiltIn kBuiltIn[] = {
    {"\033[A", 0, kUp},        {"\033OA", 0, kUp},        {"\033[B", 0, kDown},
    {"\033OB", 0, kDown},      {"\033[C", 0, kRight},     {"\033OC", 0, kRight},
    {"\033[D", 0, kLeft},      {"\033OD", 0, kLeft},      {"\033[H", 0, kHome},
    {"\033OH", 0, kHome},      {"\033[1~", 0, kHome},     {"\033[7~", 0, kHome},
    {"\033[F", 0, kEnd},       {"\033OF", 0, kEnd},       {"\033[4~", 0, kEnd},
    {"\033[8~", 0, kEnd},      {"\033[2~", 0, kIns},      {"\033[3~", 0, kDel},
    {"\033[5~", 0, kPgUp},     {"\033[6~", 0, kPgDn},     {"\033OP", 0, kF1},
    {"\033OQ", 0, kF2},        {"\033OR", 0, kF3},        {"\033OS", 0, kF4},
    {"\033[11~", 0, kF1},      {"\033[12~", 0, kF2},      {"\033[13~", 0, kF3},
    {"\033[14~", 0, kF4},      {"\033[15~", 0, kF5},      {"\033[[A", 0, kF1},
    {"\033[[B", 0, kF2},       {"\033[[C", 0, kF3},       {"\033[[D", 0, kF4},
    {"\033[[E", 0, kF5},       {"\033[17~", 0, kF6},      {"\033[18~", 0, kF7},
    {"\033[19~", 0, kF8},      {"\033[20~", 0, kF9},      {"\033[21~", 0, kF10},
    {"\033[1;5D", 0, kCtrlLeft},  {"\033[5D", 0, kCtrlLeft},  {"\033Od", 0, kCtrlLeft},
    {"\033[1;5C", 0, kCtrlRight}, {"\033[5C", 0, kCtrlRight}, {"\033Oc", 0, kCtrlRight},
    {"\033[1;5H", 0, kCtrlHome},  {"\033[7^", 0, kCtrlHome},  {"\033[1;5F", 0, kCtrlEnd},
    {"\033[8^", 0, kCtrlEnd},  {"\033[Z", 0, kShiftTab},  {"\033OM", key::kEnter, -1},
    {"\033[23~", 0, kF11},     {"\033[24~", 0, kF12},
};

DecodedKey Key(std::size_t length, int code, int scan = -1) {
  return {KeyStatus::Key, length, code, scan};
}

constexpr DecodedKey kNeedMore{KeyStatus::NeedMore, 0, 0, -1};

// An escape sequence that is not in the table: a CSI sequence (ESC [,
// parameters, intermediates, one final byte) or an SS3 one (ESC O and one
// byte) is dropped whole; ESC right before a letter or digit is Alt with
// that key; ESC before anything else is the Esc key, and the next byte is a
// key of its own.
DecodedKey UnknownEscape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? Key(1, key::kEsc) : kNeedMore;
  if (b[1] == 'O') {
    if (b.size() >= 3) return {KeyStatus::Ignored, 3, 0, -1};
    return final ? Key(2, 0, AltScan('O')) : kNeedMore;
  }
  if (int scan = AltScan(b[1]); scan >= 0) return Key(2, 0, scan);
  if (b[1] != '[') return Key(1, key::kEsc);
  for (std::size_t i = 2; i < b.size(); ++i) {
    auto c = static_cast<std::uint8_t>(b[i]);
    if (c >= 0x40 && c <= 0x7E) return {KeyStatus::Ignored, i + 1, 0, -1};
    if (c < 0x20 || c > 0x3F) return Key(1, key::kEsc);  // not a CSI sequence after all
  }
  return final ? Key(1, key::kEsc) : kNeedMore;
}

}  // namespace

std::vector<KeySequence> DefaultKeySequences() {
  std::vector<KeySequence> table;
  for (const BuiltIn& k : kBuiltIn) table.push_back({std::string(k.bytes), k.code, k.scan});
  return table;
}

const std::vector<KeyCapability>& KeyCapabilities() {
  static const std::vector<KeyCapability> caps = {
      {"kcuu1", 0, kUp},    {"kcud1", 0, kDown},  {"kcub1", 0, kLeft},  {"kcuf1", 0, kRight},
      {"khome", 0, kHome},  {"kend", 0, kEnd},    {"kpp", 0, kPgUp},    {"knp", 0, kPgDn},
      {"kich1", 0, kIns},   {"kdch1", 0, kDel},   {"kf1", 0, kF1},      {"kf2", 0, kF2},
      {"kf3", 0, kF3},      {"kf4", 0, kF4},      {"kf5", 0, kF5},      {"kf6", 0, kF6},
      {"kf7", 0, kF7},      {"kf8", 0, kF8},      {"kf9", 0, kF9},      {"kf10", 0, kF10},
      {"kLFT5", 0, kCtrlLeft}, {"kRIT5", 0, kCtrlRight}, {"kHOM5", 0, kCtrlHome},
      {"kEND5", 0, kCtrlEnd},  {"kcbt", 0, kShiftTab}, {"kf11", 0, kF11}, {"kf12", 0, kF12},
  };
  return caps;
}

DecodedKey DecodeKey(std::string_view b, const std::vector<KeySequence>& table, bool final) {
  auto first = static_cast<std::uint8_t>(b[0]);
  if (first == 27) {
    bool prefix = false;
    for (const KeySequence& k : table) {
      if (b.substr(0, k.bytes.size()) == k.bytes) return Key(k.bytes.size(), k.code, k.scan);
      if (k.bytes.size() > b.size() && std::string_view(k.bytes).substr(0, b.size()) == b)
        prefix = true;
    }
    if (prefix && !final) return kNeedMore;
    return UnknownEscape(b, final);
  }
  if (first == key::kCtrlBackspace || first == key::kBackspace) return Key(1, key::kBackspace);  // Backspace, whichever byte
  if (first == 0) return Key(1, 0, kCtrlAt);         // Ctrl-@, as a PC gives it
  if (first < 0x80) return Key(1, first);
  std::size_t n = Utf8Length(first);
  if (n > b.size() && !final) {
    // Wait for the rest of a character, unless a byte already breaks it.
    bool broken = false;
    for (std::size_t i = 1; i < b.size(); ++i)
      broken = broken || (static_cast<std::uint8_t>(b[i]) & 0xC0) != 0x80;
    if (!broken) return kNeedMore;
  }
  std::size_t i = 0;
  char32_t cp;
  if (DecodeUtf8(b, i, cp)) return Key(i, CodePointToCp437(cp));
  return Key(1, first);  // not UTF-8: taken as a code page 437 byte
}

}  // namespace platform
