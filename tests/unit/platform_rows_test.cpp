// The rows that stay visible after a run: cut behind the last cell that
// shows something, blank rows at the bottom dropped, the closing rows of the
// live screen behind the end snapshot.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cells.h"
#include "platform/process.h"

namespace {

using platform::Cell;
using platform::g_process;
using platform::g_screen;
using platform::kCols;
using platform::kRows;

void Blank(std::array<Cell, kCols * kRows>& cells) { cells.fill(Cell{' ', 7}); }

void Put(std::array<Cell, kCols * kRows>& cells, int row, int col, Cell c) {
  cells[(row - 1) * kCols + (col - 1)] = c;
}

// Row lengths of what RowsToKeep gives.
std::vector<std::size_t> Lengths() {
  std::vector<std::size_t> out;
  for (const auto& r : platform::RowsToKeep()) out.push_back(r.size());
  return out;
}

struct Reset {
  Reset() {
    Blank(g_screen.cells);
    g_process.end_snapshot_written = false;
    g_process.closing_row = 0;
  }
  ~Reset() {
    Blank(g_screen.cells);
    g_process.end_snapshot_written = false;
    g_process.closing_row = 0;
  }
};

TEST(RowsToKeep, CellsThatShowSomething) {
  struct Case {
    unsigned char ch, attr;
    bool shows;
  };
  // Only a blank or a NUL on a black background shows nothing; the
  // foreground and the blink bit alone do not count.
  const Case cases[] = {
      {' ', 0x07, false}, {0, 0x07, false},   {' ', 0x0F, false}, {0, 0x8F, false},   {' ', 0x10, true},
      {0, 0x70, true},    {'A', 0x07, true},  {0xA0, 0x07, true}, {0xFF, 0x00, true}, {0x80, 0x07, true},
      {0x21, 0x07, true}, {0xDF, 0x07, true}, {0x01, 0x00, true}, {'_', 0x07, true},
  };
  for (const Case& c : cases) {
    for (int col : {1, 40, kCols}) {
      Reset reset;
      Put(g_screen.cells, 12, col, Cell{c.ch, c.attr});
      std::vector<std::size_t> expect;
      if (c.shows) {
        expect.assign(12, 0);
        expect.back() = static_cast<std::size_t>(col);
      }
      EXPECT_EQ(Lengths(), expect) << "ch " << int(c.ch) << " attr " << int(c.attr) << " col " << col;
    }
  }
}

TEST(RowsToKeep, WholeScreenAndRowsCutBehindTheirLastCell) {
  Reset reset;
  Put(g_screen.cells, 1, 3, Cell{'a', 7});
  Put(g_screen.cells, 1, 10, Cell{' ', 0x20});  // a coloured blank ends the row
  Put(g_screen.cells, 3, 1, Cell{'b', 7});
  Put(g_screen.cells, kRows, kCols, Cell{'z', 7});
  std::vector<std::size_t> want(kRows, 0);
  want[0] = 10;
  want[2] = 1;
  want[kRows - 1] = kCols;
  EXPECT_EQ(Lengths(), want);
}

TEST(RowsToKeep, EndSnapshotThenTheClosingRows) {
  Reset reset;
  Blank(g_process.end_cells);
  Put(g_process.end_cells, 2, 5, Cell{'e', 7});
  Put(g_screen.cells, 2, 70, Cell{'x', 7});  // above the closing row: not kept
  Put(g_screen.cells, 20, 4, Cell{'c', 7});
  Put(g_screen.cells, 22, 8, Cell{'d', 7});
  g_process.end_snapshot_written = true;
  g_process.closing_row = 20;
  EXPECT_EQ(Lengths(), (std::vector<std::size_t>{0, 5, 4, 0, 8}));
  // A closing row below everything the live screen shows adds nothing.
  g_process.closing_row = 23;
  EXPECT_EQ(Lengths(), (std::vector<std::size_t>{0, 5}));
  // Without a closing row only the snapshot counts.
  g_process.closing_row = 0;
  EXPECT_EQ(Lengths(), (std::vector<std::size_t>{0, 5}));
  Blank(g_process.end_cells);
  EXPECT_EQ(Lengths(), std::vector<std::size_t>{});
}

}  // namespace
