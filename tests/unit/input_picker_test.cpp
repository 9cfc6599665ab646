/*
 * Tests the file picker in three layers: an entry turned into its line of the list, key codes
 * moving the highlight and the scroll position, and a host directory read into a sorted list. The
 * first two work on entries made in memory. The third makes real directories through the PickList
 * fixture and hands an io::PickList to io::ReadDirectory, which sets both the entries and the
 * cursor. The fixture shares its name with io::PickList, so the type under test is written with
 * its namespace.
 */
#include "io/picker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "row_name.h"

namespace {

// The stamp reads year, month, day, hour, minute, second; its default serves tests that do not
// look at the date.
io::PickEntry Entry(const std::string& shown, bool is_dir, std::uint64_t size,
                    platform::DosStamp stamp = {1994, 12, 25, 10, 0, 0}) {
  io::PickEntry e;
  e.host_name = shown;
  e.shown = platform::Text(shown);
  e.is_dir = is_dir;
  e.size = size;
  e.stamp = stamp;
  return e;
}

struct LineCase {
  io::PickEntry entry;
  std::string line;
};

class PickEntryLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PickEntryLine, FortyCharacters) {
  const LineCase& c = GetParam();
  EXPECT_EQ(io::FormatPickEntry(c.entry).str(), c.line);
  // Checks the table itself: an expected line typed with a blank too few would otherwise look like
  // a formatting error.
  EXPECT_EQ(c.line.size(), 40u);
}

// A line is a blank, 12 places for the name, 8 for the size set to the right, two blanks, 8 for
// the date, two blanks, 6 for the time and a blank: 1+12+8+2+8+2+6+1 = 40. A directory shows
// "<dir>" in place of its size. Hours 0 and 12 both print as 12, told apart by "a" and "p".
INSTANTIATE_TEST_SUITE_P(
    Picker, PickEntryLine,
    ::testing::Values(
        LineCase{Entry("readme.txt", false, 1234, {1994, 12, 25, 10, 5, 0}),
                 " readme.txt      1234  12/25/94  10:05a "},
        LineCase{Entry("SUB", true, 4096, {2005, 1, 2, 13, 7, 0}), " SUB            <dir>   1/02/05   1:07p "},
        LineCase{Entry("a", false, 0, {1999, 7, 4, 0, 0, 0}), " a                  0   7/04/99  12:00a "},
        LineCase{Entry("noon.dat", false, 99999999, {2000, 10, 31, 12, 59, 0}),
                 " noon.dat    99999999  10/31/00  12:59p "},
        // A cut name ends in the mark: 11 characters and "»".
        LineCase{Entry("a-very-long-name.text", false, 5, {1994, 12, 25, 23, 1, 0}),
                 " a-very-long\xAF       5  12/25/94  11:01p "},
        LineCase{Entry("twelve.chars", false, 5, {1994, 12, 25, 23, 1, 0}),
                 " twelve.chars       5  12/25/94  11:01p "}),
    [](const ::testing::TestParamInfo<LineCase>& row) {
      // Shown names hold dots and dashes, which a test name must not contain.
      return unit::RowName(row.index, row.param.entry.shown.view());
    });

std::vector<io::PickEntry> List(int dirs, int files) {
  std::vector<io::PickEntry> v;
  v.reserve(static_cast<std::size_t>(dirs) + static_cast<std::size_t>(files));
  for (int i = 0; i < dirs; ++i) v.push_back(Entry("DIR" + std::to_string(i), true, 0));
  for (int i = 0; i < files; ++i) v.push_back(Entry("file" + std::to_string(i), false, 0));
  return v;
}

struct KeyCase {
  std::string name;
  int count;               // entries in the list
  int start;               // highlighted entry before the keys
  std::vector<int> codes;  // the keys
  int current, top;        // highlight and first visible entry after them
  io::PickStep step;       // what the last key did
};

class PickKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PickKeys, HighlightAndScrolling) {
  const KeyCase& c = GetParam();
  std::vector<io::PickEntry> entries = List(0, c.count);
  io::PickCursor cur;
  cur.current = c.start;
  // Puts the starting entry on the bottom row, or leaves the top at 0 when the entry fits on the
  // first page. The table expects 20 rows: start 45 gives 45 - 20 + 1 = 26.
  cur.top = std::max(0, c.start - io::kPickRows + 1);
  io::PickStep step = io::PickStep::None;
  for (int code : c.codes) step = io::ApplyPickKey(cur, entries, code);
  EXPECT_EQ(cur.current, c.current);
  EXPECT_EQ(cur.top, c.top);
  EXPECT_EQ(step, c.step);
}

using io::PickStep;
namespace scan = platform::scan;

// With 50 entries, End and PgDn take the top no further than 30, which shows entries 30 to 49. Two
// PgDn from 0 therefore give highlight 20 and top 20, then 40 and 30. PgUp moves both back by 20:
// highlight 45 and top 26 become 25 and 6. Code 18 alone is PgUp, but after 17 it is Home.
INSTANTIATE_TEST_SUITE_P(
    Picker, PickKeys,
    ::testing::Values(
        KeyCase{"Down", 5, 0, {0, scan::kDown}, 1, 0, PickStep::None},
        KeyCase{"CtrlXAndCtrlZ", 5, 0, {24, 26}, 2, 0, PickStep::None},
        KeyCase{"DownStopsAtLast", 3, 2, {0, scan::kDown}, 2, 0, PickStep::None},
        KeyCase{"Up", 5, 3, {0, scan::kUp}, 2, 0, PickStep::None},
        KeyCase{"CtrlEAndCtrlW", 5, 3, {5, 23}, 1, 0, PickStep::None},
        KeyCase{"UpStopsAtFirst", 5, 0, {0, scan::kUp}, 0, 0, PickStep::None},
        KeyCase{"DownScrollsAtBottom", 30, 19, {0, scan::kDown}, 20, 1, PickStep::None},
        KeyCase{"UpScrollsAtTop", 30, 25, std::vector<int>(21, 5), 4, 4, PickStep::None},
        KeyCase{"PgDn", 50, 0, {0, scan::kPgDn}, 20, 20, PickStep::None},
        KeyCase{"CtrlCIsPgDn", 50, 0, {3, 3}, 40, 30, PickStep::None},
        KeyCase{"PgUp", 50, 45, {0, scan::kPgUp}, 25, 6, PickStep::None},
        KeyCase{"CtrlRIsPgUp", 50, 5, {18}, 0, 0, PickStep::None},
        KeyCase{"Home", 50, 45, {0, scan::kHome}, 0, 0, PickStep::None},
        KeyCase{"End", 50, 0, {0, scan::kEnd}, 49, 30, PickStep::None},
        KeyCase{"CtrlQCtrlRFirst", 50, 45, {17, 18}, 0, 0, PickStep::None},
        KeyCase{"CtrlQCLast", 50, 0, {17, 'c'}, 49, 30, PickStep::None},
        KeyCase{"LeftRightOneColumn", 5, 2, {0, scan::kLeft, 0, scan::kRight, 19, 4}, 2, 0, PickStep::None},
        KeyCase{"F1Nothing", 5, 2, {0, scan::kF1}, 2, 0, PickStep::None},
        KeyCase{"EnterChooses", 5, 2, {13}, 2, 0, PickStep::Choose},
        KeyCase{"EscCancels", 5, 2, {27}, 2, 0, PickStep::Cancel},
        KeyCase{"EmptyListEnterDoesNothing", 0, 0, {13}, 0, 0, PickStep::None}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return row.param.name; });

// The search begins behind the highlight, wraps round and ignores case, so repeating one letter
// visits its matches in turn.
TEST(PickKeys, TypedLetterMovesToNextEntryStartingWithIt) {
  std::vector<io::PickEntry> entries = {Entry("..", true, 0), Entry("BIN", true, 0), Entry("apple", false, 0),
                                        Entry("banana", false, 0), Entry("berry", false, 0)};
  io::PickCursor cur;
  cur.current = 2;
  io::ApplyPickKey(cur, entries, 'b');
  EXPECT_EQ(cur.current, 3);  // the next one after the highlight
  io::ApplyPickKey(cur, entries, 'B');
  EXPECT_EQ(cur.current, 4);
  io::ApplyPickKey(cur, entries, 'b');
  EXPECT_EQ(cur.current, 1);  // round to the top: the directory BIN
  io::ApplyPickKey(cur, entries, 'z');
  EXPECT_EQ(cur.current, 1);  // no entry starts with it
  io::ApplyPickKey(cur, entries, '.');
  EXPECT_EQ(cur.current, 0);
}

// Host directories made for one test, removed after it.
class PickList : public ::testing::Test {
 protected:
  std::string MakeDirectory(const std::string& tag, const std::vector<std::string>& dirs,
                            const std::vector<std::string>& files) {
    // The process number keeps apart test programs that run at the same time.
    std::string d = ::testing::TempDir() + "picker_" + tag + std::to_string(getpid());
    // Noted before it is created, so TearDown also clears a directory whose filling failed
    // halfway.
    made_.push_back(d);
    std::filesystem::create_directory(d);
    for (const std::string& n : dirs) std::filesystem::create_directory(std::filesystem::path(d) / n);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // directory is read.
    for (const std::string& n : files) std::ofstream(std::filesystem::path(d) / n).put('x');
    return d;
  }
  void TearDown() override {
    // With an error code remove_all reports a failed removal without throwing, and the test's
    // result stays as it was.
    std::error_code ec;
    for (const std::string& d : made_) std::filesystem::remove_all(d, ec);
  }

 private:
  std::vector<std::string> made_;
};

std::vector<std::string> Shown(const io::PickList& l) {
  std::vector<std::string> v;
  for (const io::PickEntry& e : l.entries) v.push_back(e.shown.str());
  return v;
}

io::PickList ListOf(const std::string& host_dir, const char* dos_dir, const char* mask) {
  io::PickList l;
  l.host_dir = host_dir;
  // The DOS path need not match the host directory; it decides whether the list counts as a drive
  // root, without "..".
  l.dir = platform::Text(dos_dir);
  l.file_mask = platform::Text(mask);
  return l;
}

TEST_F(PickList, DirectoriesWhateverTheMaskThenMatchingFilesInCodeOrder) {
  std::string d = MakeDirectory("order", {"bin", "Alpha", ".git"},
                                {"Zeta.TXT", "alpha.txt", "notes.dat", ".hidden.txt", "README"});
  io::PickList l = ListOf(d, "C:\\WORK", "*.TXT");
  // Chosen here means that the list was read; no entry has been picked yet.
  ASSERT_EQ(io::ReadDirectory(l, true), io::PickCode::Chosen);
  // Names in their host case, ordered without regard to it.
  EXPECT_EQ(Shown(l),
            (std::vector<std::string>{"..", ".git", "Alpha", "bin", ".hidden.txt", "alpha.txt", "Zeta.TXT"}));
  EXPECT_EQ(l.cursor.current, 4);  // the first file
}

TEST_F(PickList, AtADriveRootThereIsNoParent) {
  std::string d = MakeDirectory("root", {"sub"}, {});
  io::PickList l = ListOf(d, "C:\\", "*.*");
  ASSERT_EQ(io::ReadDirectory(l, true), io::PickCode::Chosen);
  EXPECT_EQ(Shown(l), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(l.cursor.current, 0);  // only directories: the first entry
}

TEST_F(PickList, NothingButTheParent) {
  std::string d = MakeDirectory("empty", {}, {"other.dat"});
  io::PickList l = ListOf(d, "C:\\WORK", "*.TXT");
  // The one file fails the mask, so only ".." is left: with true that counts as no match, with
  // false it is a list of one.
  EXPECT_EQ(io::ReadDirectory(l, true), io::PickCode::NoMatch);
  ASSERT_EQ(io::ReadDirectory(l, false), io::PickCode::Chosen);  // entered: the way back
  EXPECT_EQ(Shown(l), (std::vector<std::string>{".."}));
  l = ListOf(d + "/missing", "C:\\WORK\\MISSING", "*.*");
  EXPECT_EQ(io::ReadDirectory(l, true), io::PickCode::PathNotFound);
}

TEST_F(PickList, AtMost500EntriesFilesFirst) {
  std::vector<std::string> files;
  files.reserve(505);
  // Numbers from 1000 to 1504 all have four digits, so code order is number order.
  for (int i = 0; i < 505; ++i) files.push_back("f" + std::to_string(1000 + i) + ".txt");
  std::string d = MakeDirectory("full", {"dir"}, files);
  io::PickList l = ListOf(d, "C:\\WORK", "*.*");
  ASSERT_EQ(io::ReadDirectory(l, true), io::PickCode::Chosen);
  ASSERT_EQ(l.entries.size(), 500u);
  EXPECT_EQ(l.entries.front().shown.str(), "f1000.txt");
  // A host lists a directory in no fixed order, so f1499 comes last only if the cut keeps the
  // first 500 files by name. They use up all the places, which leaves out ".." and "dir".
  EXPECT_EQ(l.entries.back().shown.str(), "f1499.txt");
  EXPECT_EQ(l.cursor.current, 0);
  EXPECT_EQ(l.cursor.top, 0);
}

}  // namespace
