/*
 * Feeds byte strings in the form terminals send to DecodeKey and compares the PC key codes that
 * come back. DecodeAll is the loop shared by the parameterized key cases and the waiting test: it
 * decodes from the front, erases what was consumed and gathers codes until the bytes run out or
 * more are needed. The parameterized cases decode with final set, so a leftover prefix must settle
 * into keys, while the waiting test leaves it unset and checks the bytes held back. The last two
 * tests go round the loop and call FindModifiedKey and DecodeKey directly.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "row_name.h"

namespace {

using platform::DecodeKey;
using platform::KeyStatus;
using namespace platform::scan;

// Decodes all of bytes as a terminal backend would: keys while they are
// complete; once nothing decides, the rest as final when final is set.
// Answers the key codes, and in rest what still waits for more bytes.
std::vector<int> DecodeAll(std::string bytes, bool final, std::string* rest = nullptr) {
  // Built once and kept const, because the calls of this helper share it; a test that wants extra
  // sequences makes its own table.
  static const auto table = platform::DefaultKeySequences();
  std::vector<int> codes;
  while (!bytes.empty()) {
    // Asking with false first matters: a prefix such as Esc alone could still grow into an arrow
    // key, so the decoder may answer NeedMore here.
    auto k = DecodeKey(bytes, table, false);
    if (k.status == KeyStatus::NeedMore) {
      if (!final) break;
      // The second call declares that no more bytes will come. A lone Esc then turns into 27, and
      // "\033[" into Alt-[ with codes 0 and 26.
      k = DecodeKey(bytes, table, true);
    }
    EXPECT_NE(k.status, KeyStatus::NeedMore);
    // The loop moves on by k.length bytes, so its end depends on each answer consuming at least
    // one.
    EXPECT_GT(k.length, 0u);
    // An answer that is neither Key nor NeedMore adds no code, yet its bytes are erased below.
    // This is how an unknown sequence vanishes: "\033[1;2Y" followed by "a" leaves just 'a'.
    if (k.status == KeyStatus::Key) {
      codes.push_back(k.code);
      // A scan of zero or more marks a key that is reported as two codes. Up appends 0 and then
      // kUp, while the letter a, with a negative scan, appends one code.
      if (k.scan >= 0) codes.push_back(k.scan);
    }
    bytes.erase(0, k.length);
  }
  if (rest) *rest = bytes;
  return codes;
}

// One row of the key table. The codes are flattened, so an extended key takes two entries, 0 and
// its scan code; the text in what also supplies the test's name.
struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<int> codes;
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, DecodeAsAPcKeyboard) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(DecodeAll(c.bytes, true), c.codes) << c.what;
}

// Each row goes through DecodeAll with final set. In the interrupted CSI row, "\033[1" can't go on
// with byte 1, so Alt-[ comes out as 0, 26 and the bytes after it are decoded afresh as '1' and 1.
// Literals are split where a hex escape would otherwise take the following a as another hex digit;
// an octal escape stops after three digits, so "\0331" is Esc and then '1'. Ctrl-@ needs the
// counted string constructor, since a plain literal would end at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Terminal, Keys,
    ::testing::Values(
        KeyCase{"letters and Enter", "aZ\r", {'a', 'Z', 13}}, KeyCase{"Backspace as DEL", "\x7f", {8}},
        KeyCase{"Backspace as BS", "\x08", {8}}, KeyCase{"Ctrl-C is a key", "\x03", {3}},
        KeyCase{"Ctrl-@", std::string(1, '\0'), {0, 3}},
        KeyCase{
            "arrows, both cursor modes", "\033[A\033OB\033[C\033OD", {0, kUp, 0, kDown, 0, kRight, 0, kLeft}},
        KeyCase{"Home and End forms",
                "\033[H\033[1~\033OF\033[4~\033[7~\033[8~",
                {0, kHome, 0, kHome, 0, kEnd, 0, kEnd, 0, kHome, 0, kEnd}},
        KeyCase{"editing keys", "\033[2~\033[3~\033[5~\033[6~", {0, kIns, 0, kDel, 0, kPgUp, 0, kPgDn}},
        KeyCase{"F1 to F4, SS3 and VT forms", "\033OP\033[12~\033OR\033[14~", {0, kF1, 0, kF2, 0, kF3, 0, kF4}},
        KeyCase{"F5 to F10",
                "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~",
                {0, kF5, 0, kF6, 0, kF7, 0, kF8, 0, kF9, 0, kF10}},
        KeyCase{"Linux console F1", "\033[[A", {0, kF1}},
        KeyCase{"Ctrl arrows and Ctrl Home/End",
                "\033[1;5D\033[1;5C\033[1;5H\033[1;5F",
                {0, kCtrlLeft, 0, kCtrlRight, 0, kCtrlHome, 0, kCtrlEnd}},
        KeyCase{"rxvt Ctrl forms",
                "\033Od\033Oc\033[7^\033[8^",
                {0, kCtrlLeft, 0, kCtrlRight, 0, kCtrlHome, 0, kCtrlEnd}},
        KeyCase{"a lone Esc", "\033", {27}}, KeyCase{"Esc Esc", "\033\033", {27, 27}},
        KeyCase{"Alt and a letter, as a PC gives it", "\033x", {0, 45}},
        KeyCase{"Alt and a digit", "\0331\0330", {0, 120, 0, 129}},
        KeyCase{"Esc then a character that is no key of Alt", "\033 \033\xc3\xa9", {27, ' ', 27, 130}},
        KeyCase{"Alt with punctuation, Backspace, Enter, Tab",
                "\033.\033/\033\x7f\033\x08\033\r\033\t",
                {0, 52, 0, 53, 0, 14, 0, 14, 0, 28, 0, 165}},
        KeyCase{"Alt with the other punctuation keys",
                "\033-\033=\033]\033;\033'\033`\033\\\033,",
                {0, 130, 0, 131, 0, 27, 0, 39, 0, 40, 0, 41, 0, 43, 0, 51}},
        KeyCase{"Alt with a shifted symbol is Alt with its key",
                "\033?\033!\033_\033:\033X",
                {0, 53, 0, 120, 0, 130, 0, 39, 0, 45}},
        KeyCase{"Alt-[ alone", "\033[", {0, 26}},
        KeyCase{"Shift-, Ctrl-, Alt-F1, xterm", "\033[1;2P\033[1;5P\033[1;3P", {0, 84, 0, 94, 0, 104}},
        KeyCase{"modified F2 to F4", "\033[1;2Q\033[1;5R\033[1;3S", {0, 85, 0, 96, 0, 107}},
        KeyCase{"modified F5 to F12",
                "\033[15;2~\033[21;5~\033[23;2~\033[24;3~\033[24;5~",
                {0, 88, 0, 103, 0, 135, 0, 140, 0, 138}},
        KeyCase{"modified cursor keys",
                "\033[1;5A\033[1;5B\033[1;2D\033[1;3B\033[1;3C",
                {0, kCtrlUp, 0, kCtrlDown, 0, kLeft, 0, 160, 0, 157}},
        KeyCase{"modified editing keys",
                "\033[5;5~\033[6;5~\033[2;5~\033[3;3~\033[1;3H\033[1;3F",
                {0, 132, 0, 118, 0, 146, 0, 163, 0, 151, 0, 159}},
        KeyCase{"Alt before Ctrl before Shift; Meta as Alt",
                "\033[1;7A\033[1;6P\033[1;9D",
                {0, 152, 0, 94, 0, 155}},
        KeyCase{"SS3 with modifiers", "\033O2P\033O5A", {0, 84, 0, kCtrlUp}},
        KeyCase{"rxvt modified keys",
                "\033[2$\033[3^\033[11^\033[13@\033Oa\033Ob\033[a\033[d",
                {0, kIns, 0, 147, 0, 94, 0, 96, 0, kCtrlUp, 0, kCtrlDown, 0, kUp, 0, kLeft}},
        KeyCase{"F11 and F12", "\033[23~\033[24~", {0, kF11, 0, kF12}},
        KeyCase{"unknown CSI sequence is swallowed",
                "\033[1;2Y"
                "\033[99;5~"
                "\033[200~"
                "a",
                {'a'}},
        KeyCase{"unknown SS3 sequence is swallowed",
                "\033Ow"
                "\033O5w"
                "b",
                {'b'}},
        KeyCase{"an interrupted CSI gives Alt-[ and the rest", "\033[1\x01", {0, 26, '1', 1}},
        KeyCase{"UTF-8 letters to code page 437", "\xc3\xa9\xc3\x84\xc3\xb1", {130, 142, 164}},
        KeyCase{"UTF-8 box drawing and a glyph", "\xe2\x95\x90\xe2\x98\xba", {205, 1}},
        KeyCase{"a character the code page lacks", "\xe2\x82\xac", {'?'}},
        KeyCase{"a stray byte stays a byte",
                "\xff"
                "a",
                {255, 'a'}},
        KeyCase{"a broken UTF-8 sequence",
                "\xc3"
                "a",
                {0xc3, 'a'}}),
    unit::NameBy(&KeyCase::what));

// What waits for more bytes, and what must not.
TEST(TerminalKeys, IncompleteSequencesWait) {
  struct Case {
    std::string bytes;
    std::vector<int> before;  // keys decoded before the wait
    std::string rest;         // bytes still waiting
  };
  // Rows with a complete key in front show that the wait holds back only the unfinished tail:
  // "\033[A\033[2" gives Up at once and keeps "\033[2". A character cut off inside its UTF-8 bytes
  // waits in the same way.
  const Case cases[] = {
      {"\033", {}, "\033"},         {"a\033[", {'a'}, "\033["},       {"\033[1;5", {}, "\033[1;5"},
      {"\033O", {}, "\033O"},       {"x\xe2\x95", {'x'}, "\xe2\x95"}, {"\033[A\033[2", {0, kUp}, "\033[2"},
      {"\033[15;", {}, "\033[15;"}, {"\033[1;2", {}, "\033[1;2"},     {"\033O2", {}, "\033O2"},
  };
  for (const Case& c : cases) {
    // The first byte is left out of the message, which removes the Esc from rows that start with
    // one. substr(1) needs a row of at least one byte, as it throws on an empty string.
    SCOPED_TRACE(c.bytes.substr(1));
    std::string rest;
    EXPECT_EQ(DecodeAll(c.bytes, false, &rest), c.before) << c.bytes.substr(1);
    EXPECT_EQ(rest, c.rest);
  }
}

// The names of modified keys in a key script give the codes the terminal's
// sequences for the same keys give.
TEST(TerminalKeys, ModifiedKeyNames) {
  // A scan of -1 beside a valid code, as for ENTER, means a key with a single code; a code of -1
  // means the name must be refused, as with the doubled S- in S-S-F1.
  struct Case {
    const char* name;
    int code, scan;  // code -1: no such key
  } const cases[] = {
      {"S-F1", 0, 84},      {"C-F1", 0, 94},    {"A-F1", 0, 104},  {"A-F12", 0, 140}, {"C-UP", 0, kCtrlUp},
      {"S-LEFT", 0, kLeft}, {"A-C-UP", 0, 152}, {"C-S-F2", 0, 95}, {"A-.", 0, 52},    {"A-BS", 0, 14},
      {"A-ENTER", 0, 28},   {"A-X", 0, 45},     {"ENTER", 13, -1}, {"S-A", -1, -1},   {"C-ENTER", -1, -1},
      {"S-S-F1", -1, -1},   {"A-", -1, -1},
  };
  for (const Case& c : cases) {
    int code = -1, scan = -1;
    const bool found = platform::FindModifiedKey(c.name, code, scan);
    EXPECT_EQ(found, c.code >= 0) << c.name;
    // For a refused name the outputs are not compared, so the test demands nothing of what they
    // hold then.
    if (found) {
      EXPECT_EQ(std::pair(code, scan), std::pair(c.code, c.scan)) << c.name;
    }
  }
}

// A sequence from the terminal's own description decodes like a built-in.
TEST(TerminalKeys, TableFromTheTerminalDescription) {
  // This is a copy of its own, so the sequence added below doesn't reach the table inside
  // DecodeAll.
  auto table = platform::DefaultKeySequences();
  table.push_back({"\033[99~", 0, kF10});
  auto k = DecodeKey("\033[99~", table, false);
  EXPECT_EQ(k.status, KeyStatus::Key);
  // Esc, [, 9, 9 and ~ make five bytes: the match must consume the whole sequence, even with final
  // unset.
  EXPECT_EQ(k.length, 5u);
  EXPECT_EQ(k.code, 0);
  EXPECT_EQ(k.scan, kF10);
}

}  // namespace
