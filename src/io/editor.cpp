// The line editor: the key table, the field on the screen, the edit loop.
#include "io/editor.h"

#include <algorithm>

#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/keys.h"

namespace io {

EditorSettings g_editor;

namespace {

constexpr std::uint8_t kFieldAttr = 7;

using namespace platform::key;
using namespace platform::scan;
// Ctrl with a letter gives the letter's place in the alphabet.
constexpr int kCtrlA = 1, kCtrlD = 4, kCtrlF = 6, kCtrlG = 7, kCtrlL = 12, kCtrlP = 16, kCtrlQ = 17,
              kCtrlR = 18, kCtrlS = 19, kCtrlT = 20, kCtrlX = 24, kCtrlY = 25;

int Size(const LineEditor& ed) { return static_cast<int>(ed.text.size()); }

// Removes the characters [from, to) of the text.
void Erase(LineEditor& ed, int from, int to) {
  std::string_view t = ed.text.view();
  // The tail is taken out before the cut, since t looks into the text being cut. From "ABCD",
  // erasing [1, 3) keeps "D" and gives "AD". The cursor is left to the caller.
  Text rest(t.substr(static_cast<std::size_t>(to)));
  ed.text.truncate(static_cast<std::size_t>(from));
  ed.text += rest.view();
}

void Restore(LineEditor& ed) {
  ed.text = ed.default_text;
  ed.pos = 0;
}

// Needs 0 <= i < Size(ed); the word loops test the bound before they call it.
bool Blank(const LineEditor& ed, int i) { return ed.text[static_cast<std::size_t>(i)] == ' '; }

// Skips blanks to the left, then the word before them: in "AB CD" the cursor goes from 5 to 3, and
// from 3 to 0.
int WordLeft(const LineEditor& ed) {
  int p = ed.pos;
  while (p > 0 && Blank(ed, p - 1)) --p;
  while (p > 0 && !Blank(ed, p - 1)) --p;
  return p;
}

// The start of the next word, or the end of the text.
int WordRight(const LineEditor& ed) {
  int p = ed.pos, n = Size(ed);
  while (p < n && !Blank(ed, p)) ++p;
  while (p < n && Blank(ed, p)) ++p;
  return p;
}

// Overtyping replaces in place and so still works in a full field. At the end of the text both
// modes append, and only a character that makes the text longer is held against max_len.
void TypeCharacter(LineEditor& ed, char c) {
  if (g_editor.force_upper) c = platform::UpperChar(c);
  if (!ed.insert && ed.pos < Size(ed)) {
    ed.text[static_cast<std::size_t>(ed.pos++)] = c;
    return;
  }
  if (Size(ed) >= ed.max_len) return;  // full: the character is refused
  Text rest(ed.text.view().substr(static_cast<std::size_t>(ed.pos)));
  ed.text.truncate(static_cast<std::size_t>(ed.pos));
  ed.text += c;
  ed.text += rest.view();
  ++ed.pos;
}

void ApplyExtended(LineEditor& ed, int scan) {
  switch (scan) {
    case kLeft: ed.pos = std::max(0, ed.pos - 1); break;
    case kRight: ed.pos = std::min(Size(ed), ed.pos + 1); break;
    case kCtrlLeft: ed.pos = WordLeft(ed); break;
    case kCtrlRight: ed.pos = WordRight(ed); break;
    case kHome: ed.pos = 0; break;
    case kEnd: ed.pos = Size(ed); break;
    case kDel:
      if (ed.pos < Size(ed)) Erase(ed, ed.pos, ed.pos + 1);
      break;
    case kCtrlEnd: ed.text.truncate(static_cast<std::size_t>(ed.pos)); break;
    case kCtrlHome:
      // The erased part lies before the cursor, so position 0 is the same character the cursor
      // stood on.
      Erase(ed, 0, ed.pos);
      ed.pos = 0;
      break;
    case kIns:
      ed.insert = !ed.insert;
      // Kept in step with ed.insert, as BeginEdit does at the start.
      g_editor.insert_state = ed.insert;
      break;
    case kF1:  // no help is attached
    default: break;
  }
}

// The second key of a Ctrl-Q pair, with or without Ctrl, in either case.
void ApplyCtrlQPair(LineEditor& ed, int code) {
  switch (code) {
    case kCtrlL:
    case 'L':
    case 'l': Restore(ed); break;
    case kCtrlS:
    case 'S':
    case 's': ed.pos = 0; break;
    case kCtrlD:
    case 'D':
    case 'd': ed.pos = Size(ed); break;
    case kCtrlY:
    case 'Y':
    case 'y': ed.text.truncate(static_cast<std::size_t>(ed.pos)); break;
    default: break;
  }
}

EditEnd ApplyControl(LineEditor& ed, int code) {
  switch (code) {
    case kEnter: return EditEnd::Enter;
    case kEsc:
    case kCtrlBreak: Restore(ed); return EditEnd::Escape;
    case kCtrlR: Restore(ed); break;
    // The control letters go through the extended keys' cases, so both share the same bounds
    // checks.
    case kCtrlS: ApplyExtended(ed, kLeft); break;
    case kCtrlD: ApplyExtended(ed, kRight); break;
    case kCtrlA: ApplyExtended(ed, kCtrlLeft); break;
    case kCtrlF: ApplyExtended(ed, kCtrlRight); break;
    case kBackspace:
    case kCtrlBackspace:
      if (ed.pos > 0) {
        Erase(ed, ed.pos - 1, ed.pos);
        --ed.pos;
      }
      break;
    case kCtrlG: ApplyExtended(ed, kDel); break;
    // Takes the blanks behind the word too: "AB CD" with the cursor at 0 becomes "CD". At the end
    // of the text the range is empty.
    case kCtrlT: Erase(ed, ed.pos, WordRight(ed)); break;
    case kCtrlX:
    case kCtrlY:
      ed.text.clear();
      ed.pos = 0;
      break;
    case kCtrlQ: ed.ctrl_q = true; break;
    case kCtrlP:  // entering control characters is off
    default: break;
  }
  return EditEnd::None;
}

// The screen cell of field position i, in screen order from the first cell.
void CellOf(const LineEditor& ed, int i, int& row, int& col) {
  // Counted from 0 across the whole screen, so the wrap is plain division: a field at row 3,
  // column 79 has i = 3 at 2 * 80 + 78 + 3 = 241, which is row 4, column 2.
  int linear = (ed.row - 1) * platform::kCols + (ed.col - 1) + i;
  row = linear / platform::kCols + 1;
  col = linear % platform::kCols + 1;
}

}  // namespace

void InitEditor() { g_editor = EditorSettings{}; }

void BeginEdit(LineEditor& ed, int row, int col, std::string_view default_text, int max_len) {
  // Clears a half-finished key pair of an earlier edit. This comes before default_text is read, so
  // that view must not point into ed's own text.
  ed = LineEditor{};
  ed.max_len = std::clamp(max_len, 0, 254);
  ed.default_text = Text(default_text.substr(0, static_cast<std::size_t>(ed.max_len)));
  ed.text = ed.default_text;
  ed.row = row;
  ed.col = col;
  g_editor.insert_state = true;
}

EditEnd ApplyEditKey(LineEditor& ed, int code) {
  // With extended already set, a 0 is taken as the scan code itself and starts no new pair.
  if (code == 0 && !ed.extended) {
    ed.extended = true;  // the scan code follows
    return EditEnd::None;
  }
  // A leading 0 has returned above, so an extended key counts as one key, once its scan code is
  // here.
  const bool first = ed.first_key;
  ed.first_key = false;
  if (ed.extended) {
    ed.extended = false;
    if (ed.ctrl_q)
      ed.ctrl_q = false;  // an extended key completes no pair
    else
      ApplyExtended(ed, code);
    return EditEnd::None;
  }
  if (ed.ctrl_q) {
    ed.ctrl_q = false;
    ApplyCtrlQPair(ed, code);
    return EditEnd::None;
  }
  if (code >= 32 && code != kCtrlBackspace) {
    // A character typed as the very first key replaces the default; after any other key, such as a
    // cursor movement, it edits the default instead.
    if (first) {
      ed.text.clear();
      ed.pos = 0;
    }
    TypeCharacter(ed, static_cast<char>(code));
    return EditEnd::None;
  }
  return ApplyControl(ed, code);
}

void DrawField(const LineEditor& ed) {
  // Runs through max_len itself for the extra cell behind a full text; writing the blanks also
  // wipes characters that a deletion left on the screen.
  for (int i = 0; i <= ed.max_len; ++i) {
    int row, col;
    CellOf(ed, i, row, col);
    char c = i < Size(ed) ? ed.text[static_cast<std::size_t>(i)] : ' ';
    platform::DirectWrite(row, col, std::string_view(&c, 1), kFieldAttr);
  }
  int row, col;
  CellOf(ed, ed.pos, row, col);
  // Takes the column first, unlike DirectWrite and CellOf.
  platform::SetCursorAt(col, row);
  platform::SetCursorShape(ed.insert ? platform::CursorShape::Insert : platform::CursorShape::Overtype);
}

EditEnd RunEdit(LineEditor& ed) {
  for (;;) {
    DrawField(ed);
    EditEnd end = ApplyEditKey(ed, platform::ReadKey());
    if (end != EditEnd::None) {
      // Shows the final text, which Esc has just set back to the default.
      DrawField(ed);
      return end;
    }
  }
}

Text TrimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  // From here on a character other than a blank exists, so the search from the end succeeds: "  AB
  // " has b = 2 and e = 3, two characters.
  if (b == std::string_view::npos) return Text();
  std::size_t e = s.find_last_not_of(' ');
  return Text(s.substr(b, e - b + 1));
}

}  // namespace io
