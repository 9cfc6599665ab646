// Key decoding: escape sequences by table, UTF-8 characters to code page
// 437, and the few bytes a PC keyboard gives differently from a terminal.
#include "platform/terminal_keys.h"

#include <cstdint>
#include <optional>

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
    {"\033[A", 0, kUp},           {"\033OA", 0, kUp},         {"\033[B", 0, kDown},
    {"\033OB", 0, kDown},         {"\033[C", 0, kRight},      {"\033OC", 0, kRight},
    {"\033[D", 0, kLeft},         {"\033OD", 0, kLeft},       {"\033[H", 0, kHome},
    {"\033OH", 0, kHome},         {"\033[1~", 0, kHome},      {"\033[7~", 0, kHome},
    {"\033[F", 0, kEnd},          {"\033OF", 0, kEnd},        {"\033[4~", 0, kEnd},
    {"\033[8~", 0, kEnd},         {"\033[2~", 0, kIns},       {"\033[3~", 0, kDel},
    {"\033[5~", 0, kPgUp},        {"\033[6~", 0, kPgDn},      {"\033OP", 0, kF1},
    {"\033OQ", 0, kF2},           {"\033OR", 0, kF3},         {"\033OS", 0, kF4},
    {"\033[11~", 0, kF1},         {"\033[12~", 0, kF2},       {"\033[13~", 0, kF3},
    {"\033[14~", 0, kF4},         {"\033[15~", 0, kF5},       {"\033[[A", 0, kF1},
    {"\033[[B", 0, kF2},          {"\033[[C", 0, kF3},        {"\033[[D", 0, kF4},
    {"\033[[E", 0, kF5},          {"\033[17~", 0, kF6},       {"\033[18~", 0, kF7},
    {"\033[19~", 0, kF8},         {"\033[20~", 0, kF9},       {"\033[21~", 0, kF10},
    {"\033[1;5D", 0, kCtrlLeft},  {"\033[5D", 0, kCtrlLeft},  {"\033Od", 0, kCtrlLeft},
    {"\033[1;5C", 0, kCtrlRight}, {"\033[5C", 0, kCtrlRight}, {"\033Oc", 0, kCtrlRight},
    {"\033[1;5H", 0, kCtrlHome},  {"\033[7^", 0, kCtrlHome},  {"\033[1;5F", 0, kCtrlEnd},
    {"\033[8^", 0, kCtrlEnd},     {"\033[Z", 0, kShiftTab},   {"\033OM", key::kEnter, -1},
    {"\033[23~", 0, kF11},        {"\033[24~", 0, kF12},      {"\033Oa", 0, kCtrlUp},
    {"\033Ob", 0, kCtrlDown},     {"\033[a", 0, kUp},         {"\033[b", 0, kDown},
    {"\033[c", 0, kRight},        {"\033[d", 0, kLeft},
};

// The keys of the numbered forms, ESC [ number and a final "~" (or rxvt's
// "$", "^", "@" for Shift, Ctrl, both), and of the lettered forms,
// ESC [ 1 ; modifiers letter or ESC O modifiers letter (xterm).
struct NumberedKey {
  int number;
  int scan;
};
constexpr NumberedKey kNumbered[] = {
    {1, kHome}, {2, kIns}, {3, kDel}, {4, kEnd},  {5, kPgUp}, {6, kPgDn}, {7, kHome},
    {8, kEnd},  {11, kF1}, {12, kF2}, {13, kF3},  {14, kF4},  {15, kF5},  {17, kF6},
    {18, kF7},  {19, kF8}, {20, kF9}, {21, kF10}, {23, kF11}, {24, kF12},
};
struct LetteredKey {
  char letter;
  int scan;
};
constexpr LetteredKey kLettered[] = {
    {'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
    {'F', kEnd}, {'P', kF1},   {'Q', kF2},    {'R', kF3},   {'S', kF4},
};

DecodedKey Key(std::size_t length, int code, int scan = -1) { return {KeyStatus::Key, length, code, scan}; }

constexpr DecodedKey kNeedMore{KeyStatus::NeedMore, 0, 0, -1};

// A number of up to three digits at the front of b, or -1; pos moves past it.
int ReadNumber(std::string_view b, std::size_t& pos) {
  int n = -1;
  std::size_t start = pos;
  while (pos < b.size() && pos - start < 3 && b[pos] >= '0' && b[pos] <= '9')
    n = (n < 0 ? 0 : n * 10) + (b[pos++] - '0');
  return n;
}

// A function or cursor key with modifiers in one of the parameterised
// forms: ESC [ n ; m ~, ESC [ n $ (^, @), ESC [ 1 ; m letter, ESC O m letter,
// where m less one holds the modifier bits. Answers the key when b starts
// with a complete one.
std::optional<DecodedKey> ModifiedKey(std::string_view b) {
  if (b.size() < 4 || (b[1] != '[' && b[1] != 'O')) return std::nullopt;
  std::size_t pos = 2;
  int number = ReadNumber(b, pos), mods = 0;
  if (b[1] == '[' && pos < b.size() && b[pos] == ';') {
    ++pos;
    const int m = ReadNumber(b, pos);
    if (m < 1) return std::nullopt;
    mods = (m - 1) & 7;
    if ((m - 1) & 8) mods |= modifier::kAlt;  // Meta counts as Alt
  } else if (b[1] == 'O') {
    if (number < 1) return std::nullopt;
    mods = (number - 1) & 7;
    number = 1;
  }
  if (pos >= b.size() || number < 0) return std::nullopt;
  const char last = b[pos];
  int scan = -1;
  if (last == '~' || last == '$' || last == '^' || last == '@') {
    for (const NumberedKey& k : kNumbered)
      if (k.number == number) scan = k.scan;
    if (last == '$' || last == '@') mods |= modifier::kShift;
    if (last == '^' || last == '@') mods |= modifier::kCtrl;
  } else if (number == 1) {
    for (const LetteredKey& k : kLettered)
      if (k.letter == last) scan = k.scan;
  }
  if (scan < 0) return std::nullopt;
  return Key(pos + 1, 0, ModifiedScan(scan, mods));
}

// An escape sequence that is not in the table: a CSI sequence (ESC [,
// parameters, intermediates, one final byte) or an SS3 one (ESC O and one
// byte) is dropped whole, and one that stops short is Alt-[ and the rest;
// ESC right before a character key that a PC gives with Alt (a letter, a
// digit, punctuation, Backspace, Enter, Tab) is Alt with that key; ESC
// before anything else is the Esc key, and the next byte is a key of its own.
DecodedKey UnknownEscape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? Key(1, key::kEsc) : kNeedMore;
  if (b[1] == 'O') {
    // ESC O, modifiers of one digit, one byte.
    const std::size_t length = b.size() >= 3 && b[2] >= '1' && b[2] <= '9' ? 4 : 3;
    if (b.size() >= length) return {KeyStatus::Ignored, length, 0, -1};
    if (final) return b.size() == 2 ? Key(2, 0, AltScan('O')) : DecodedKey{KeyStatus::Ignored, b.size(), 0, -1};
    return kNeedMore;
  }
  if (b[1] != '[') {
    if (int scan = AltScan(static_cast<std::uint8_t>(b[1])); scan >= 0) return Key(2, 0, scan);
    return Key(1, key::kEsc);
  }
  for (std::size_t i = 2; i < b.size(); ++i) {
    auto c = static_cast<std::uint8_t>(b[i]);
    if (c >= 0x40 && c <= 0x7E) return {KeyStatus::Ignored, i + 1, 0, -1};
    if (c < 0x20 || c > 0x3F) return Key(2, 0, AltScan('['));  // not a CSI sequence after all
  }
  return final ? Key(2, 0, AltScan('[')) : kNeedMore;
}

}  // namespace

std::vector<KeySequence> DefaultKeySequences() {
  std::vector<KeySequence> table;
  for (const BuiltIn& k : kBuiltIn) table.push_back({std::string(k.bytes), k.code, k.scan});
  return table;
}

const std::vector<KeyCapability>& KeyCapabilities() {
  static const std::vector<KeyCapability> caps = {
      {"kcuu1", 0, kUp},       {"kcud1", 0, kDown},      {"kcub1", 0, kLeft},     {"kcuf1", 0, kRight},
      {"khome", 0, kHome},     {"kend", 0, kEnd},        {"kpp", 0, kPgUp},       {"knp", 0, kPgDn},
      {"kich1", 0, kIns},      {"kdch1", 0, kDel},       {"kf1", 0, kF1},         {"kf2", 0, kF2},
      {"kf3", 0, kF3},         {"kf4", 0, kF4},          {"kf5", 0, kF5},         {"kf6", 0, kF6},
      {"kf7", 0, kF7},         {"kf8", 0, kF8},          {"kf9", 0, kF9},         {"kf10", 0, kF10},
      {"kLFT5", 0, kCtrlLeft}, {"kRIT5", 0, kCtrlRight}, {"kHOM5", 0, kCtrlHome}, {"kEND5", 0, kCtrlEnd},
      {"kcbt", 0, kShiftTab},  {"kf11", 0, kF11},        {"kf12", 0, kF12},
  };
  return caps;
}

DecodedKey DecodeKey(std::string_view b, const std::vector<KeySequence>& table, bool final) {
  auto first = static_cast<std::uint8_t>(b[0]);
  if (first == 27) {
    bool prefix = false;
    for (const KeySequence& k : table) {
      if (b.substr(0, k.bytes.size()) == k.bytes) return Key(k.bytes.size(), k.code, k.scan);
      if (k.bytes.size() > b.size() && std::string_view(k.bytes).substr(0, b.size()) == b) prefix = true;
    }
    if (std::optional<DecodedKey> k = ModifiedKey(b)) return *k;
    if (prefix && !final) return kNeedMore;
    return UnknownEscape(b, final);
  }
  if (first == key::kCtrlBackspace || first == key::kBackspace)
    return Key(1, key::kBackspace);           // Backspace, whichever byte
  if (first == 0) return Key(1, 0, kCtrlAt);  // Ctrl-@, as a PC gives it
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
