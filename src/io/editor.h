// The line editor: one field of text edited in place on the screen, as the
// text and number prompts use it.
//
// A field starts at an absolute screen cell (columns and rows count from 1)
// and is one cell wider than its maximum length, so that the cursor can
// stand behind a full text; the cells behind the text show blanks. The
// field's cells follow each other as the screen's cells do: a field that
// reaches past column 80 goes on at column 1 of the next row, and cells
// below row 25 are not shown. Field, prompt and control characters all use
// attribute 7.
//
// Keys arrive as the keyboard gives them, one code at a time: a 0 announces
// an extended key whose scan code is the next code, and Ctrl-Q starts a pair
// whose second key completes the command. ApplyEditKey is the whole key
// table and touches no screen; RunEdit reads keys, applies them and draws.
// Positions in the text count from 0 here.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace io {

using platform::Text;

struct EditorSettings {
  bool insert_state = true;  // the keyboard's insert state: set in insert mode, clear in overtype
  bool force_upper = false;  // typed characters are upper-cased ("/GETS" with "UC", one edit)
};

extern EditorSettings g_editor;

// The settings in force from start-up.
void InitEditor();

enum class EditEnd { None, Enter, Escape };

struct LineEditor {
  Text text;              // the text in the field
  Text default_text;      // the default, cut to max_len: Ctrl-R and Esc bring it back
  int max_len = 0;        // the most characters the field holds, 0 to 254
  int pos = 0;            // the cursor: an index into text, 0 to its size
  bool insert = true;     // insert mode; overtype when false
  bool first_key = true;  // no key of this edit has been handled yet
  bool extended = false;  // a 0 came: the next code is a scan code
  bool ctrl_q = false;    // a Ctrl-Q came: the next key completes the pair
  int row = 1, col = 1;   // the field's first cell, absolute
};

// Starts an edit: the default, cut to the maximum length, in the field, the
// cursor on its first character, insert mode.
void BeginEdit(LineEditor& ed, int row, int col, std::string_view default_text, int max_len);
// Applies one key code; answers how it ended the edit, if it did. Esc leaves
// the default in the field.
EditEnd ApplyEditKey(LineEditor& ed, int code);
// Reads and applies keys until Enter or Esc, drawing the field and its
// cursor after each one. Call again to go on editing after a refused Enter.
EditEnd RunEdit(LineEditor& ed);
void DrawField(const LineEditor& ed);

// The text without leading and trailing blanks.
Text TrimBlanks(std::string_view s);

}  // namespace io
