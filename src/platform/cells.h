// The screen model: 80 x 25 cells of {character, attribute}, the text
// window, the cursor and its shape, the current attribute and the bell count.
//
// The model is the one truth about the screen: the headless dump and the
// terminal backend only read it. Rows and columns count from 1. The cursor
// is kept in absolute screen coordinates; the text-stream functions
// (WriteChar, GotoXY, WhereX, ClearWindow, ClearEol) work relative to the
// text window, the direct writes in absolute coordinates.
//
// Every function here takes the model's lock, so the clock's tick handler,
// which may run on a timer thread, never sees a half-written cell.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace platform {

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;

struct Cell {
  std::uint8_t ch = ' ';  // code page 437 character
  std::uint8_t attr = 7;  // bits 0-3 foreground, 4-6 background, 7 blink
};

enum class CursorShape : std::uint8_t { Hidden, Normal, Block, Insert, Overtype };

struct Rect {
  int left, top, right, bottom;  // absolute, inclusive
};

// The six frame characters, in the order "/FRAME" names them.
struct FrameSet {
  std::uint8_t vertical = 179;     // │
  std::uint8_t horizontal = 205;   // ═
  std::uint8_t lower_right = 190;  // ╛
  std::uint8_t upper_right = 184;  // ╕
  std::uint8_t lower_left = 212;   // ╘
  std::uint8_t upper_left = 213;   // ╒
};

// What showing a framed window saved, restored when it is removed.
struct SavedScreen {
  Rect outer;               // the window's rectangle, frame included
  std::vector<Cell> cells;  // the cells under it, row by row
  Rect window;              // the text window before
  std::uint8_t attr;        // the text attribute before
  int col, row;             // the cursor before (absolute)
  CursorShape shape;        // the cursor shape before
};

// A framed window before it is shown.
struct FramedWindow {
  Rect outer;                                                    // columns and rows, frame included
  bool framed = true;                                            // draw a frame with the frame set
  std::uint8_t window_attr = 7, frame_attr = 7, title_attr = 7;  // the inside, the frame, the title
  Text title;                                                    // shown in the top frame line, centred
};

struct ScreenModel {
  std::array<Cell, kCols * kRows> cells;    // row-major, cells[(row-1)*80 + col-1]
  Rect window{1, 1, kCols, kRows};          // the text window
  int col = 1, row = 1;                     // the cursor, absolute
  std::uint8_t attr = 7;                    // the current text attribute
  CursorShape shape = CursorShape::Hidden;  // the cursor shape
  std::uint32_t bells = 0;                  // bells sounded since start
  FrameSet frame;                           // the frame set in force
  std::vector<SavedScreen> saved;           // shown framed windows, innermost last
  std::uint64_t generation = 0;             // bumped on every change, for backends
  int focus_row = 1;  // the row the script last wrote on (a short terminal keeps it in view)
  int aside_row = 0;  // the row last written aside (the clock's), 0: none
  std::mutex lock;    // guards everything above
};

extern ScreenModel g_screen;

// Text stream (window-relative, with wrapping and scrolling).
void WriteChar(char c);
void WriteText(std::string_view s);
void WriteLineEnd();
void ClearWindow();
void ClearEol();
// Sets the text window; an invalid rectangle is ignored (answers false).
bool SetWindow(Rect r);
// Cursor to a window-relative position; ignored outside the window.
void GotoXY(int col, int row);
int WhereX();
int WhereY();
int CursorCol();  // absolute
int CursorRow();  // absolute
// Cursor to an absolute position, inside the text window or not (the line
// editor's fields); ignored off the screen.
void SetCursorAt(int col, int row);
void SetAttr(std::uint8_t attr);
std::uint8_t Attr();
void SetCursorShape(CursorShape shape);
// Sounds the bell (counted; the terminal rings it).
void Bell();

// Direct writes: absolute position, given attribute; no cursor move, no wrap,
// no scroll; whatever falls outside the screen is dropped.
void DirectWrite(int row, int col, std::string_view s, std::uint8_t attr);
Cell CellAt(int row, int col);
void ClearScreen();  // whole screen blank in the current attribute, cursor home

FrameSet GetFrameSet();
void SetFrameSet(const FrameSet& f);
// Draws a frame with the frame set straight into the cells of an absolute
// rectangle, with a title cut to the inner width and centred on the top
// edge; parts off the screen are dropped and the inside is not touched.
void DrawFrame(Rect r, std::uint8_t frame_attr, std::uint8_t title_attr, std::string_view title);

// Shows a framed window: saves the cells under it, the text window,
// attribute, cursor position and shape; draws the frame and title, clears
// the inside in the window attribute and makes the inside the text window.
// The rectangle is clipped to the screen. False if nothing of it is on the screen.
bool ShowFramedWindow(const FramedWindow& w);
// Removes the innermost shown framed window, restoring what showing saved.
void RemoveFramedWindow();

// While set, this thread's writes set aside_row, not focus_row: the clock's
// tick hook writes aside, so the view of a short terminal does not follow
// it, but shows it where it can.
void SetWritingAside(bool aside);

// True for a row (cells of 80) that shows nothing: only blanks and NULs on
// a black background.
bool RowShowsNothing(const Cell* row);

// A copy of the cells, taken under the lock (for the dump and backends).
void CopyCells(std::array<Cell, kCols * kRows>& out, int& col, int& row, CursorShape& shape,
               std::uint32_t& bells);

}  // namespace platform
