/*
 * Feeds key codes one at a time to the line editor and compares the text, the cursor and the way
 * the edit ended. Each table row calls io::InitEditor, then io::BeginEdit with a default text and
 * a maximum length, then io::ApplyEditKey for every code. The order matters, as settings in the
 * global io::g_editor outlive a single edit and would carry over into the next test. Plain tests
 * below the table cover forced upper case, the insert flag and the trimming of blanks.
 */
#include "io/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

// Keys as the keyboard gives them: characters as their codes, extended keys
// as 0 and the scan code.
struct Keys {
  std::vector<int> codes;
  // The cast keeps codes above 127 positive where char is signed. The loop stops at the first zero
  // byte, so an extended key, which begins with 0, needs the list constructor.
  Keys(const char* chars) {  // NOLINT: implicit, so cases read as key lists
    for (const char* c = chars; *c; ++c) codes.push_back(static_cast<unsigned char>(*c));
  }
  Keys(std::initializer_list<int> raw) : codes(raw) {}
};

namespace scan = platform::scan;
const Keys kLeft{0, scan::kLeft}, kRight{0, scan::kRight}, kHome{0, scan::kHome}, kEnd{0, scan::kEnd},
    kIns{0, scan::kIns}, kDel{0, scan::kDel}, kCtrlLeft{0, scan::kCtrlLeft}, kCtrlRight{0, scan::kCtrlRight},
    kCtrlHome{0, scan::kCtrlHome}, kCtrlEnd{0, scan::kCtrlEnd}, kF1{0, scan::kF1}, kUp{0, scan::kUp};

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct EditCase {
  std::string name;
  std::string default_text;
  int max_len;
  std::vector<Keys> keys;
  std::string text;  // in the field afterwards
  int pos;           // the cursor afterwards
  io::EditEnd end;   // how the last key ended the edit
};

class LineEditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorKeys, TextCursorAndEnd) {
  const EditCase& c = GetParam();
  io::InitEditor();
  io::LineEditor ed;
  io::BeginEdit(ed, 1, 1, c.default_text, c.max_len);
  io::EditEnd end = io::EditEnd::None;
  for (const Keys& k : c.keys)
    for (int code : k.codes) {
      // Enter or Esc may only be the last code of a row. ASSERT leaves the test body at once, so
      // no code reaches an edit that has ended.
      ASSERT_EQ(end, io::EditEnd::None) << "a key after the end of the edit";
      end = io::ApplyEditKey(ed, code);
    }
  EXPECT_EQ(ed.text.str(), c.text);
  EXPECT_EQ(ed.pos, c.pos);
  EXPECT_EQ(end, c.end);
}

using io::EditEnd;

// Positions count from 0, so two Ctrl-Right in "one two three" stop at 8, the start of "three". A
// character as the very first key replaces the default, while a moving or control key first keeps
// it: "x" on "abc" gives "x", but Right and "x" give "axbc". Code 17 takes the next key as its
// second half, known or not: 17, "z", "x" gives "xabc", with the "z" swallowed.
INSTANTIATE_TEST_SUITE_P(
    Editor, LineEditorKeys,
    ::testing::Values(
        // The start of an edit and the first key.
        EditCase{"EnterKeepsDefault", "abc", 10, {"\r"}, "abc", 0, EditEnd::Enter},
        EditCase{"FirstCharacterDiscardsDefault", "abc", 10, {"x"}, "x", 1, EditEnd::None},
        EditCase{"EndThenCharacterAppends", "abc", 10, {kEnd, "x"}, "abcx", 4, EditEnd::None},
        EditCase{"CursorKeyFirstKeepsDefault", "abc", 10, {kRight, "x"}, "axbc", 2, EditEnd::None},
        EditCase{"DefaultCutToMaximum", "abcdefgh", 5, {}, "abcde", 0, EditEnd::None},
        EditCase{"LengthOf255Holds254",
                 std::string(255, 'a'),
                 255,
                 {kEnd, "b"},
                 std::string(254, 'a'),
                 254,
                 EditEnd::None},
        EditCase{"ControlKeyFirstKeepsDefault", "abc", 10, {{9}, "x"}, "xabc", 1, EditEnd::None},
        // Typing, insert and overtype, the maximum length.
        EditCase{"InsertRefusedWhenFull", "abc", 3, {kHome, "x"}, "abc", 0, EditEnd::None},
        EditCase{"OvertypeReplaces", "abc", 10, {kIns, "xy"}, "xyc", 2, EditEnd::None},
        EditCase{"OvertypeInsideText", "abc", 3, {kRight, kIns, "XYZ"}, "aXY", 3, EditEnd::None},
        EditCase{"InsTogglesBack", "abc", 10, {kRight, kIns, kIns, "x"}, "axbc", 2, EditEnd::None},
        EditCase{"CodesAbove127AreCharacters", "", 10, {{130, 255}}, "\x82\xff", 2, EditEnd::None},
        // Moving.
        EditCase{"RightStopsOneBehindText", "ab", 10, {kRight, kRight, kRight, "x"}, "abx", 3, EditEnd::None},
        EditCase{"LeftStopsAtStart", "ab", 10, {kLeft, "x"}, "xab", 1, EditEnd::None},
        EditCase{"CtrlSAndCtrlD", "abc", 10, {{4, 4, 19}, "x"}, "axbc", 2, EditEnd::None},
        EditCase{"WordRight", "one two three", 20, {kCtrlRight, kCtrlRight}, "one two three", 8, EditEnd::None},
        EditCase{"WordLeft", "one two three", 20, {kEnd, kCtrlLeft}, "one two three", 8, EditEnd::None},
        EditCase{"CtrlAAndCtrlF", "one two", 20, {{6}, {6}, {1}}, "one two", 4, EditEnd::None},
        EditCase{"HomeAndEnd", "abc", 10, {kEnd, kHome, "x"}, "xabc", 1, EditEnd::None},
        // Deleting.
        EditCase{"BackspaceDeletesLeft", "abc", 10, {kEnd, "\b"}, "ab", 2, EditEnd::None},
        EditCase{"CtrlBackspaceDeletesLeft", "abc", 10, {kEnd, {127}}, "ab", 2, EditEnd::None},
        EditCase{"BackspaceAtStartDoesNothing", "abc", 10, {"\b"}, "abc", 0, EditEnd::None},
        EditCase{"DelDeletesUnderCursor", "abc", 10, {kRight, kDel}, "ac", 1, EditEnd::None},
        EditCase{"CtrlGDeletesUnderCursor", "abc", 10, {{7}}, "bc", 0, EditEnd::None},
        EditCase{"DelAtEndDoesNothing", "abc", 10, {kEnd, kDel}, "abc", 3, EditEnd::None},
        EditCase{"CtrlTDeletesToNextWord", "one two", 10, {{20}}, "two", 0, EditEnd::None},
        EditCase{"CtrlTOnBlanks", "a   b", 10, {kRight, {20}}, "ab", 1, EditEnd::None},
        EditCase{"CtrlEndDeletesToEnd", "abcd", 10, {kRight, kCtrlEnd}, "a", 1, EditEnd::None},
        EditCase{"CtrlHomeDeletesToStart", "abcd", 10, {kRight, kRight, kCtrlHome}, "cd", 0, EditEnd::None},
        EditCase{"CtrlXClears", "abc", 10, {kEnd, {24}}, "", 0, EditEnd::None},
        EditCase{"CtrlYClears", "abc", 10, {{25}}, "", 0, EditEnd::None},
        // Restoring and ending.
        EditCase{"CtrlRRestoresDefault", "abc", 10, {kEnd, "\bx", {18}}, "abc", 0, EditEnd::None},
        EditCase{"EscRestoresDefault", "abc", 10, {"xyz", {27}}, "abc", 0, EditEnd::Escape},
        EditCase{"CtrlBreakIsEsc", "abc", 10, {"xyz", {3}}, "abc", 0, EditEnd::Escape},
        EditCase{"EscRestoresCutDefault", "abcdefgh", 4, {{24}, {27}}, "abcd", 0, EditEnd::Escape},
        // Ctrl-Q pairs: the second key with or without Ctrl, in either case.
        EditCase{"CtrlQCtrlD", "abc", 10, {{17, 4}, "x"}, "abcx", 4, EditEnd::None},
        EditCase{"CtrlQLowerD", "abc", 10, {{17}, "d", "x"}, "abcx", 4, EditEnd::None},
        EditCase{"CtrlQUpperS", "abc", 10, {kEnd, {17}, "S", "x"}, "xabc", 1, EditEnd::None},
        EditCase{"CtrlQYDeletesToEnd", "abcd", 10, {kRight, {17}, "y"}, "a", 1, EditEnd::None},
        EditCase{"CtrlQLRestores", "abc", 10, {{24}, {17, 12}}, "abc", 0, EditEnd::None},
        EditCase{"CtrlQUnknownSecondKey", "abc", 10, {{17}, "z", "x"}, "xabc", 1, EditEnd::None},
        EditCase{"CtrlQThenExtendedKey", "abc", 10, {{17}, kEnd, "x"}, "xabc", 1, EditEnd::None},
        // Keys that do nothing.
        EditCase{"F1CtrlPUpAndTab", "abc", 10, {kF1, {16}, kUp, {9}, "x"}, "xabc", 1, EditEnd::None},
        EditCase{"ZeroLengthFieldTakesNothing", "abc", 0, {"xy", "\r"}, "", 0, EditEnd::Enter}),
    [](const ::testing::TestParamInfo<EditCase>& row) { return row.param.name; });

TEST(Editor, ForcedUpperCaseUsesTheCodePageRule) {
  io::InitEditor();
  // Set after InitEditor, which would put the flag back.
  io::g_editor.force_upper = true;
  io::LineEditor ed;
  io::BeginEdit(ed, 1, 1, "", 10);
  // int{} gives the elements one type; a braced list mixing char and int would not compile here.
  // The digit must come through unchanged.
  for (int code : {int{'a'}, 0x84 /* a umlaut */, 0xA4 /* n tilde */, int{'1'}}) io::ApplyEditKey(ed, code);
  // The literal is split because a hex escape takes in every hex digit that follows: "\xA51" would
  // be read as one escape.
  EXPECT_EQ(ed.text.str(),
            "A\x8E\xA5"
            "1");
  // The flag must be off again before another test types. EXPECT does not leave the body, so this
  // line runs even after a mismatch.
  io::InitEditor();
}

TEST(Editor, InsertStateFollowsTheMode) {
  io::InitEditor();
  io::LineEditor ed;
  io::BeginEdit(ed, 1, 1, "", 10);
  EXPECT_TRUE(io::g_editor.insert_state);
  // 0 and 82 are the two codes of the Ins key, written out as numbers.
  io::ApplyEditKey(ed, 0);
  io::ApplyEditKey(ed, 82);
  EXPECT_FALSE(io::g_editor.insert_state);
  io::BeginEdit(ed, 1, 1, "", 10);  // every edit starts in insert mode
  EXPECT_TRUE(io::g_editor.insert_state);
  // The flag is kept twice, in the shared state and in the edit itself, and a new edit sets both.
  EXPECT_TRUE(ed.insert);
}

// Only the outer blanks go; a text of nothing but blanks becomes empty.
TEST(Editor, TrimBlanks) {
  EXPECT_EQ(io::TrimBlanks("  a b  ").str(), "a b");
  EXPECT_EQ(io::TrimBlanks("   ").str(), "");
  EXPECT_EQ(io::TrimBlanks("x").str(), "x");
}

}  // namespace
