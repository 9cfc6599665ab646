// The screen model's operations. Public functions take the lock; the helpers
// in the anonymous namespace assume it is held.
#include "platform/cells.h"

#include <algorithm>

namespace platform {

// Keeps one in-memory text screen and turns writes into changes of its cells. Stream text goes
// through the cursor, wrapping and scrolling inside the text window, while direct writes and
// frames address cells by absolute position. Changes that a display must show raise a generation
// count, and writes also note the row they touched. Framed windows form a stack: showing one
// pushes what it covers, removing one pops it. The mutex is not recursive, so locked functions
// share the unlocked helpers instead of calling one another.
ScreenModel g_screen;

namespace {

using Guard = std::lock_guard<std::mutex>;

// One flag per thread, so a timer thread writing aside does not redirect the focus of a script
// writing at the same moment. It needs no lock for the same reason.
thread_local bool t_writing_aside = false;

// Picks the field by the calling thread's flag and assigns through it. The clamp lets callers pass
// a row off the screen: row 30 is noted as 25, row 0 as 1.
void Focus(int row) { (t_writing_aside ? g_screen.aside_row : g_screen.focus_row) = std::clamp(row, 1, kRows); }

// Does no range check: row and col must already be on the screen. Row 2, column 3 is index 1 * 80
// + 2 = 82.
Cell& At(int row, int col) { return g_screen.cells[(row - 1) * kCols + (col - 1)]; }

bool OnScreen(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

// Both ends are inclusive; with left greater than right nothing is written.
void FillRow(int row, int left, int right, std::uint8_t attr) {
  for (int c = left; c <= right; ++c) At(row, c) = {' ', attr};
}

// Moves the window's rows up by one and blanks the bottom one in the current attribute. The cursor
// is left alone, and cells beside a narrow window stay as they are.
void ScrollUp() {
  const Rect& w = g_screen.window;
  const int width = w.right - w.left + 1;
  if (width == kCols) {
    // Rows of the whole width lie one after the other: one move.
    std::copy_n(&At(w.top + 1, 1), (w.bottom - w.top) * kCols, &At(w.top, 1));
  } else {
    // Top to bottom, so each row is read before the next step overwrites it.
    for (int r = w.top; r < w.bottom; ++r) std::copy_n(&At(r + 1, w.left), width, &At(r, w.left));
  }
  FillRow(w.bottom, w.left, w.right, g_screen.attr);
  Focus(w.bottom);
}

// Changes the row only; callers set the column themselves. On the bottom row the text moves up and
// the cursor row stays.
void NewLine() {
  if (g_screen.row >= g_screen.window.bottom)
    ScrollUp();
  else
    ++g_screen.row;
}

void PutChar(char ch) {
  ScreenModel& s = g_screen;
  switch (static_cast<std::uint8_t>(ch)) {
    case 13: s.col = s.window.left; break;
    case 10: NewLine(); break;
    // Backspace moves the cursor without erasing, and stops at the window's left edge.
    case 8:
      if (s.col > s.window.left) --s.col;
      break;
    case 7: ++s.bells; break;
    default:
      if (s.col > s.window.right) {  // cursor parked past the edge: wrap first
        s.col = s.window.left;
        NewLine();
      }
      At(s.row, s.col) = {static_cast<std::uint8_t>(ch), s.attr};
      Focus(s.row);
      // The wrap happens as soon as the last column is filled, not at the next character, so
      // filling the bottom right cell of the window scrolls at once.
      if (s.col >= s.window.right) {
        s.col = s.window.left;
        NewLine();
      } else {
        ++s.col;
      }
  }
  ++s.generation;
}

bool IsStreamControl(std::uint8_t c) { return c == 13 || c == 10 || c == 8 || c == 7; }

// The characters of s one after the other, as PutChar writes them: a run of
// ordinary ones goes into the cells of the cursor's row at once.
void PutText(std::string_view s) {
  ScreenModel& m = g_screen;
  std::size_t i = 0;
  while (i < s.size()) {
    if (IsStreamControl(static_cast<std::uint8_t>(s[i]))) {
      PutChar(s[i++]);
      continue;
    }
    if (m.col > m.window.right) {  // cursor parked past the edge: wrap first
      m.col = m.window.left;
      NewLine();
    }
    // At least 1 after the wrap above, and the first character is no control, so every pass
    // consumes something. With the cursor at column 78 of a full-width window, "abcde" has room 3:
    // "abc" is stored, the cursor wraps to column 1, and the next pass stores "de" and leaves it
    // at column 3.
    const std::size_t room = static_cast<std::size_t>(m.window.right - m.col + 1);
    const std::size_t limit = std::min(room, s.size() - i);
    Cell* cell = &At(m.row, m.col);
    std::size_t n = 0;
    for (; n < limit; ++n) {
      const auto c = static_cast<std::uint8_t>(s[i + n]);
      if (c <= 13 && IsStreamControl(c)) break;
      cell[n] = {c, m.attr};
    }
    Focus(m.row);
    // One step per character, the same count PutChar would give.
    m.generation += n;
    i += n;
    if (n == room) {
      m.col = m.window.left;
      NewLine();
    } else {
      m.col += static_cast<int>(n);
    }
  }
}

bool ValidWindow(const Rect& r) {
  return r.left >= 1 && r.top >= 1 && r.right <= kCols && r.bottom <= kRows && r.left <= r.right &&
         r.top <= r.bottom;
}

void ClearRect(const Rect& r, std::uint8_t attr) {
  for (int row = r.top; row <= r.bottom; ++row) FillRow(row, r.left, r.right, attr);
  Focus(r.top);
}

// A rectangle wholly off the screen comes back inverted (columns 85 to 90 become 85 to 80), so
// callers must test the result before using it.
Rect ClipToScreen(const Rect& r) {
  return {std::max(r.left, 1), std::max(r.top, 1), std::min(r.right, kCols), std::min(r.bottom, kRows)};
}

// A valid window becomes the text window, the cursor at its top-left cell.
void PlaceWindow(const Rect& r) {
  g_screen.window = r;
  g_screen.col = r.left;
  g_screen.row = r.top;
}

void PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (OnScreen(row, col)) At(row, col) = {ch, attr};
}

// The frame with the frame set in force: lines first, then the corners, so
// a frame of one row ends with its lower corners; the title goes last.
void DrawFrameCells(const Rect& f, std::uint8_t frame_attr, std::uint8_t title_attr, std::string_view title) {
  const FrameSet& set = g_screen.frame;
  Focus(f.bottom);
  for (int c = f.left + 1; c < f.right; ++c) {
    PutCell(f.top, c, set.horizontal, frame_attr);
    PutCell(f.bottom, c, set.horizontal, frame_attr);
  }
  for (int r = f.top + 1; r < f.bottom; ++r) {
    PutCell(r, f.left, set.vertical, frame_attr);
    PutCell(r, f.right, set.vertical, frame_attr);
  }
  PutCell(f.top, f.left, set.upper_left, frame_attr);
  PutCell(f.top, f.right, set.upper_right, frame_attr);
  PutCell(f.bottom, f.left, set.lower_left, frame_attr);
  PutCell(f.bottom, f.right, set.lower_right, frame_attr);
  if (title.empty()) return;
  // The title may fill all but the two corner cells. A 5-character title on columns 10 to 29
  // (width 20) starts at 10 + 15 / 2 = 17, the odd spare cell falling on the right.
  const int width = f.right - f.left + 1;
  title = title.substr(0, static_cast<std::size_t>(std::max(0, width - 2)));
  const int start = f.left + (width - static_cast<int>(title.size())) / 2;
  for (std::size_t i = 0; i < title.size(); ++i)
    PutCell(f.top, start + static_cast<int>(i), static_cast<std::uint8_t>(title[i]), title_attr);
}

}  // namespace

void WriteChar(char c) {
  Guard g(g_screen.lock);
  PutChar(c);
}

void WriteText(std::string_view s) {
  Guard g(g_screen.lock);
  PutText(s);
}

// Both characters go out under one lock, so no other thread's write can land between them.
void WriteLineEnd() {
  Guard g(g_screen.lock);
  PutChar(13);
  PutChar(10);
}

void ClearWindow() {
  Guard g(g_screen.lock);
  ClearRect(g_screen.window, g_screen.attr);
  g_screen.col = g_screen.window.left;
  g_screen.row = g_screen.window.top;
  ++g_screen.generation;
}

// The cursor stays put; when it is parked past the right edge there is nothing to clear.
void ClearEol() {
  Guard g(g_screen.lock);
  if (g_screen.col <= g_screen.window.right)
    FillRow(g_screen.row, g_screen.col, g_screen.window.right, g_screen.attr);
  Focus(g_screen.row);
  ++g_screen.generation;
}

bool SetWindow(Rect r) {
  Guard g(g_screen.lock);
  if (!ValidWindow(r)) return false;
  PlaceWindow(r);
  ++g_screen.generation;
  return true;
}

// Window column 3 in a window whose left edge is 11 becomes screen column 13.
void GotoXY(int col, int row) {
  Guard g(g_screen.lock);
  const Rect& w = g_screen.window;
  if (col < 1 || row < 1 || col > w.right - w.left + 1 || row > w.bottom - w.top + 1) return;
  int c = w.left + col - 1, r = w.top + row - 1;
  g_screen.col = c;
  g_screen.row = r;
  ++g_screen.generation;
}

int WhereX() {
  Guard g(g_screen.lock);
  // A cursor parked past the right edge is reported as being in the last column.
  return std::min(g_screen.col, g_screen.window.right) - g_screen.window.left + 1;
}

int WhereY() {
  Guard g(g_screen.lock);
  return g_screen.row - g_screen.window.top + 1;
}

int CursorCol() {
  Guard g(g_screen.lock);
  return g_screen.col;
}

int CursorRow() {
  Guard g(g_screen.lock);
  return g_screen.row;
}

void SetCursorAt(int col, int row) {
  Guard g(g_screen.lock);
  if (!OnScreen(row, col)) return;
  g_screen.col = col;
  g_screen.row = row;
  ++g_screen.generation;
}

// No cell changes, so the generation stays; the attribute applies to later writes.
void SetAttr(std::uint8_t attr) {
  Guard g(g_screen.lock);
  g_screen.attr = attr;
}

std::uint8_t Attr() {
  Guard g(g_screen.lock);
  return g_screen.attr;
}

void SetCursorShape(CursorShape shape) {
  Guard g(g_screen.lock);
  g_screen.shape = shape;
  ++g_screen.generation;
}

void Bell() {
  Guard g(g_screen.lock);
  ++g_screen.bells;
  ++g_screen.generation;
}

// Control codes are stored as characters here, not acted on as in the text stream.
void DirectWrite(int row, int col, std::string_view s, std::uint8_t attr) {
  Guard g(g_screen.lock);
  for (std::size_t i = 0; i < s.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (OnScreen(row, c)) At(row, c) = {static_cast<std::uint8_t>(s[i]), attr};
  }
  if (!s.empty()) Focus(row);
  ++g_screen.generation;
}

Cell CellAt(int row, int col) {
  Guard g(g_screen.lock);
  return OnScreen(row, col) ? At(row, col) : Cell{};
}

// Clears beyond the text window but keeps that window, so the cursor goes to the window's top
// left, not necessarily to the screen's.
void ClearScreen() {
  Guard g(g_screen.lock);
  ClearRect({1, 1, kCols, kRows}, g_screen.attr);
  g_screen.col = g_screen.window.left;
  g_screen.row = g_screen.window.top;
  ++g_screen.generation;
}

FrameSet GetFrameSet() {
  Guard g(g_screen.lock);
  return g_screen.frame;
}

void SetFrameSet(const FrameSet& f) {
  Guard g(g_screen.lock);
  g_screen.frame = f;
}

void DrawFrame(Rect r, std::uint8_t frame_attr, std::uint8_t title_attr, std::string_view title) {
  Guard g(g_screen.lock);
  DrawFrameCells(r, frame_attr, title_attr, title);
  ++g_screen.generation;
}

// On false nothing was saved, so the caller must not pair it with RemoveFramedWindow, which would
// then take down an earlier window.
bool ShowFramedWindow(const FramedWindow& w) {
  Guard g(g_screen.lock);
  ScreenModel& s = g_screen;
  const Rect o = ClipToScreen(w.outer);
  if (o.left > o.right || o.top > o.bottom) return false;

  // Must be taken before anything is drawn or the window and cursor move. The cells are stored row
  // by row over the clipped rectangle, the order in which removal reads them back.
  SavedScreen saved{o, {}, s.window, s.attr, s.col, s.row, s.shape};
  for (int r = o.top; r <= o.bottom; ++r)
    for (int c = o.left; c <= o.right; ++c) saved.cells.push_back(At(r, c));
  s.saved.push_back(std::move(saved));

  // The frame is drawn on the requested rectangle; parts off the screen are
  // dropped, so a window that does not fit is clipped, never wrapped.
  const Rect& f = w.outer;
  Rect inside = f;
  if (w.framed) {
    inside = {f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
    DrawFrameCells(f, w.frame_attr, w.title_attr, w.title.view());
  }
  const Rect clipped = ClipToScreen(inside);
  // A frame two columns wide has no inside (columns 10 to 11 give 11 to 10); the old text window
  // and cursor then stay in force, though the attribute below still changes.
  if (ValidWindow(clipped)) {
    ClearRect(clipped, w.window_attr);
    PlaceWindow(clipped);
  }
  s.attr = w.window_attr;
  ++s.generation;
  return true;
}

// Windows come off in the reverse of the order they were shown; with none shown the call does
// nothing. Whatever was written inside the rectangle meanwhile is overwritten.
void RemoveFramedWindow() {
  Guard g(g_screen.lock);
  ScreenModel& s = g_screen;
  if (s.saved.empty()) return;
  SavedScreen& v = s.saved.back();
  std::size_t i = 0;
  for (int r = v.outer.top; r <= v.outer.bottom; ++r)
    for (int c = v.outer.left; c <= v.outer.right; ++c) At(r, c) = v.cells[i++];
  s.window = v.window;
  s.attr = v.attr;
  s.col = v.col;
  s.row = v.row;
  s.shape = v.shape;
  // Comes last because v refers to the element this destroys.
  s.saved.pop_back();
  ++s.generation;
}

void SetWritingAside(bool aside) { t_writing_aside = aside; }

// A cell shows something unless it holds a blank or NUL on a black
// background: ch & 0xDF is 0 for exactly those two characters. A whole row
// is tested without an early end, as a vector loop.
bool RowShowsNothing(const Cell* row) {
  unsigned shown = 0;
  // Only the background bits of the attribute count: a blank with attribute 0x17 shows, one with
  // 0x87 does not.
  for (int c = 0; c < kCols; ++c) shown |= (row[c].ch & 0xDFu) | (row[c].attr & 0x70u);
  return shown == 0;
}

// One lock covers everything copied, so the cursor and bell count belong to the same moment as the
// cells.
void CopyCells(std::array<Cell, kCols * kRows>& out, int& col, int& row, CursorShape& shape,
               std::uint32_t& bells) {
  Guard g(g_screen.lock);
  out = g_screen.cells;
  col = g_screen.col;
  row = g_screen.row;
  shape = g_screen.shape;
  bells = g_screen.bells;
}

}  // namespace platform
