#include "io/channels.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "io/file_search.h"
#include "platform/cp437.h"
#include "run_line.h"
#include "vars/store.h"

namespace {

// The files the tests of this process made, removed when they have run.
std::vector<std::string> g_temp_files;

struct RemoveTempFiles : ::testing::Environment {
  void TearDown() override {
    for (const std::string& path : g_temp_files) unlink(path.c_str());
  }
};
[[maybe_unused]] ::testing::Environment* const g_remove_temp_files =
    ::testing::AddGlobalTestEnvironment(new RemoveTempFiles);

std::string TempFile(const std::string& tag, const std::string& content) {
  std::string path = ::testing::TempDir() + "io_channels_" + tag + std::to_string(getpid());
  std::ofstream(path, std::ios::binary) << content;
  g_temp_files.push_back(path);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every line a reading channel returns, up to the end of the data.
std::vector<std::string> Lines(const std::string& content) {
  io::TextFile f;
  EXPECT_TRUE(io::OpenTextFile(f, TempFile("lines", content), 'R'));
  std::vector<std::string> lines;
  platform::Text line;
  while (!io::AtEndOfData(f) && lines.size() < 10) {
    EXPECT_TRUE(io::ReadTextLine(f, line));
    lines.push_back(line.str());
  }
  io::CloseTextFile(f);
  return lines;
}

TEST(TextFileLines, EndAtCrCrLfOrLoneLfAndStopAtCtrlZ) {
  const std::string a4095(4095, 'a');
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n\r\nb\r\r\n", {"a", "", "b", ""}},
      {"x\x1ay\r\n", {"x"}},
      {"\x1a"
       "after",
       {}},
      {std::string(300, 'x') + "\r\nz", {std::string(255, 'x'), "z"}},
      // The LF of a CR LF that straddles two buffer fills belongs to the line end.
      {a4095 + "\r\nb", {a4095.substr(0, 255), "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.content), c.lines) << c.content.substr(0, 20);
}

TEST(TextFilePosition, CountsWhatIsBufferedAndSeeksInsideAndOutsideTheBuffer) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += "line " + std::to_string(i) + "\r\n";
  io::TextFile f;
  ASSERT_TRUE(io::OpenTextFile(f, TempFile("pos", content), 'R'));
  platform::Text line;
  ASSERT_TRUE(io::ReadTextLine(f, line));
  EXPECT_EQ(io::TextFilePosition(f), 8);  // "line 0" CR LF, though a whole block was read
  io::SeekTextFile(f, 24);                // inside the buffer
  ASSERT_TRUE(io::ReadTextLine(f, line));
  EXPECT_EQ(line.str(), "line 3");
  std::int64_t far = static_cast<std::int64_t>(content.find("line 1500\r\n"));
  io::SeekTextFile(f, far);  // outside it
  ASSERT_TRUE(io::ReadTextLine(f, line));
  EXPECT_EQ(line.str(), "line 1500");
  io::SeekTextFile(f, 8);  // back before the buffer
  ASSERT_TRUE(io::ReadTextLine(f, line));
  EXPECT_EQ(line.str(), "line 1");
  io::SeekTextFile(f, static_cast<std::int64_t>(content.size()) + 100);
  EXPECT_TRUE(io::AtEndOfData(f));
  io::CloseTextFile(f);
}

TEST(TextFileOutput, PositionIncludesBufferedBytesAndCloseWritesThem) {
  std::string path = TempFile("out", "old content that is replaced");
  io::TextFile f;
  ASSERT_TRUE(io::OpenTextFile(f, path, 'W'));
  ASSERT_TRUE(io::WriteTextFile(f, "abc\r\n"));
  EXPECT_EQ(io::TextFilePosition(f), 5);
  std::string big(10000, 'z');
  ASSERT_TRUE(io::WriteTextFile(f, big));
  EXPECT_EQ(io::TextFilePosition(f), 10005);
  EXPECT_TRUE(io::CloseTextFile(f));
  EXPECT_EQ(ReadAll(path), "abc\r\n" + big);

  ASSERT_TRUE(io::OpenTextFile(f, path, 'A'));
  EXPECT_EQ(io::TextFilePosition(f), 10005);
  ASSERT_TRUE(io::WriteTextFile(f, "end"));
  EXPECT_TRUE(io::CloseTextFile(f));
  EXPECT_EQ(ReadAll(path), "abc\r\n" + big + "end");
}

TEST(TextFileOutput, AFullDeviceFailsAtTheWrite) {
  io::TextFile f;
  ASSERT_TRUE(io::OpenTextFile(f, "/dev/full", 'W'));
  EXPECT_FALSE(io::WriteTextFile(f, "abc\r\n"));
  EXPECT_TRUE(io::CloseTextFile(f));  // the failed bytes were reported, not kept
}

TEST(TextFileOpen, ReadOnlyFilesAndDirectoriesDoNotOpenForWriting) {
  std::string locked = TempFile("locked", "keep");
  chmod(locked.c_str(), 0444);
  io::TextFile f;
  EXPECT_FALSE(io::OpenTextFile(f, locked, 'W'));
  EXPECT_FALSE(io::OpenTextFile(f, locked, 'A'));
  EXPECT_EQ(ReadAll(locked), "keep");
  EXPECT_TRUE(io::OpenTextFile(f, locked, 'R'));
  io::CloseTextFile(f);
  EXPECT_FALSE(io::OpenTextFile(f, ::testing::TempDir(), 'R'));
  EXPECT_FALSE(io::OpenTextFile(f, ::testing::TempDir(), 'A'));
  unlink(locked.c_str());
}

TEST(Fields, SplitAtEachDelimiter) {
  struct Case {
    const char* line;
    const char* delimiters;
    std::size_t max;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,,b", ",", 3, {"a", "", "b"}},
      {"a,b,", ",", 3, {"a", "b"}},
      {",a", ",", 3, {"", "a"}},
      {"a,b;c", ",;", 5, {"a", "b", "c"}},
      {"a,b,c,d", ",", 2, {"a", "b"}},
      {"a,b c", "", 3, {"a,b c"}},
      {"", ",", 3, {}},
      {",", ",", 3, {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const platform::Text& t : io::SplitFields(c.line, c.delimiters, c.max)) got.push_back(t.str());
    EXPECT_EQ(got, c.fields) << c.line << " / " << c.delimiters;
  }
}

TEST(Backup, NameReplacesTheExtensionBehindTheLastSeparator) {
  struct Case {
    const char* name;
    const char* backup;
  } cases[] = {
      {"CONFIG.SYS", "CONFIG.BAK"},       {"LOG", "LOG.BAK"},   {"C:\\DOS.D\\LOG", "C:\\DOS.D\\LOG.BAK"},
      {"dir.x/notes", "dir.x/notes.BAK"}, {"A.B.C", "A.B.BAK"}, {"..\\CONFIG", "..\\CONFIG.BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(io::BackupName(c.name, "BAK").str(), c.backup) << c.name;
}

std::int64_t Find(const std::string& content, const std::string& text, bool fold, std::int64_t start = 0) {
  std::string path = TempFile("find", content);
  int fd = open(path.c_str(), O_RDONLY);
  std::int64_t at = io::FindInFile(fd, start, text, fold);
  close(fd);
  return at;
}

TEST(Search, FindsTheFirstOccurrenceFromTheStart) {
  struct Case {
    std::string content, text;
    bool fold;
    std::int64_t start, at;
  } cases[] = {
      {"DEVICE=SETUP.SYS\r\n", "setup", true, 0, 7},
      {"DEVICE=SETUP.SYS\r\n", "setup", false, 0, -1},
      {"DEVICE=SETUP.SYS\r\n", "SETUP", false, 0, 7},
      {"x setup y setup", "SETUP", true, 3, 10},
      {"abc", "", true, 0, -1},
      {"abc", "abcd", true, 0, -1},
      {"abc", "abc", false, 0, 0},
      {"aaab", "aab", false, 0, 1},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxaab", "aab", false, 0, 41},
      {"..##..#", "#", true, 0, 2},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aaaaaaaaab", true, 0, 39},
      // Folding by the code page's table: a-umlaut (132) reads as A-umlaut (142).
      {"GR\x84SSE", "gr\x8e", true, 0, 0},
      {"GR\x84SSE", "GR\x8e", false, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.content, c.text, c.fold, c.start), c.at) << c.content << " / " << c.text;
}

// Reads end on the file's page boundaries: the first one from the start
// of the page that holds the search start, a whole block on. Every split of
// the text over the first and second read's end is found, and the very end
// of the file, for starts on and off a page.
TEST(Search, FindsOccurrencesThatSpanTwoBlocks) {
  const std::int64_t block = static_cast<std::int64_t>(io::kSearchBlock);
  const std::int64_t page = static_cast<std::int64_t>(io::kSearchPage);
  // A short text and one long enough for skipping.
  for (std::string text : {"NEEDLE", "A LONGER NEEDLE"}) {
    const auto m = static_cast<std::int64_t>(text.size());
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(c == ' ' ? c : c - 'A' + 'a');
    for (std::int64_t start : {std::int64_t{0}, std::int64_t{1}, page - 1, 3 * page + 7}) {
      const std::int64_t first = start / page * page + block;  // where the first read ends
      const std::int64_t size = first + 2 * block;
      for (std::int64_t at :
           {first - m + 1, first - m / 2, first - 1, first, first + block - m, first + block - 2, size - m}) {
        std::string content(static_cast<std::size_t>(size), 'x');
        content.replace(static_cast<std::size_t>(at), lower.size(), lower);
        std::string path = TempFile("span", content);
        int fd = open(path.c_str(), O_RDONLY);
        const std::string where = text + " at " + std::to_string(at) + " from " + std::to_string(start);
        EXPECT_EQ(io::FindInFile(fd, start, text, true), at) << where;
        EXPECT_EQ(io::FindInFile(fd, start, text, false), -1) << where;
        EXPECT_EQ(io::FindInFile(fd, at + 1, text, true), -1) << where;
        EXPECT_EQ(io::FindInFile(fd, at, text, true), at) << where;
        close(fd);
      }
    }
  }
}

// A file of exactly one block, and texts the rest of the file is too short
// to hold.
TEST(Search, FileOfOneBlockAndTextsLongerThanWhatIsLeft) {
  const std::size_t block = io::kSearchBlock;
  std::string content(block, 'x');
  content.replace(block - 3, 3, "END");
  struct Case {
    std::int64_t start;
    std::string text;
    std::int64_t at;
  } cases[] = {
      {0, "xEND", static_cast<std::int64_t>(block) - 4},
      {static_cast<std::int64_t>(block) - 3, "END", static_cast<std::int64_t>(block) - 3},
      {static_cast<std::int64_t>(block) - 3, "ENDx", -1},
      {static_cast<std::int64_t>(block) - 2, "END", -1},
      {static_cast<std::int64_t>(block), "E", -1},
      {static_cast<std::int64_t>(block) + 10, "x", -1},
      {static_cast<std::int64_t>(block) - 251, std::string(248, 'x') + "EN",
       static_cast<std::int64_t>(block) - 251},
      {static_cast<std::int64_t>(block) - 251, std::string(250, 'x') + "END", -1},
      {static_cast<std::int64_t>(block) - 253, std::string(250, 'x') + "END",
       static_cast<std::int64_t>(block) - 253},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(content, c.text, true, c.start), c.at) << c.text.substr(0, 8) << " from " << c.start;
}

// A large regular file is scanned mapped, a window at a time, the next
// window beginning at the page of the first position the last one could
// not decide. Occurrences on both sides of a window's end, across it and
// at the end of the file are found, from starts on and off a page.
TEST(Search, FindsOccurrencesAcrossMappedWindows) {
  const std::int64_t page = static_cast<std::int64_t>(io::kSearchPage);
  const std::int64_t window = static_cast<std::int64_t>(io::kSearchWindow);
  for (std::string text : {"N", "NEEDLE", "A LONGER NEEDLE"}) {
    const auto m = static_cast<std::int64_t>(text.size());
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(c == ' ' ? c : c - 'A' + 'a');
    for (std::int64_t start : {std::int64_t{0}, 3 * page + 7}) {
      const std::int64_t base = start / page * page;
      const std::int64_t mapped = base + window + page;  // where the first mapping ends
      const std::int64_t size = base + window + window / 2;
      std::string path = TempFile("windows", std::string(static_cast<std::size_t>(size), 'x'));
      int fd = open(path.c_str(), O_RDWR);
      ASSERT_GE(fd, 0);
      io::SearchView view;
      view.size = size;
      for (std::int64_t at : {base + window - m, base + window - 1, base + window, mapped - m - 1, mapped - m,
                              mapped - m + 1, mapped - 1, mapped, size - m}) {
        ASSERT_EQ(pwrite(fd, lower.data(), lower.size(), at), static_cast<ssize_t>(lower.size()));
        const std::string where = text + " at " + std::to_string(at) + " from " + std::to_string(start);
        EXPECT_EQ(io::FindInFile(fd, start, text, true), at) << where;
        EXPECT_EQ(io::FindInFile(fd, start, text, false), -1) << where;
        EXPECT_EQ(io::FindInFile(fd, at + 1, text, true), -1) << where;
        // The view kept over the cases sees each write through its window.
        const io::ViewFind r = io::FindInView(view, fd, start, io::MakeSearcher(text, true));
        EXPECT_EQ(r.found, at) << where;
        EXPECT_EQ(r.line_start, 0) << where;
        EXPECT_EQ(io::FindInView(view, fd, at + 1, io::MakeSearcher(text, true)).found, -1) << where;
        ASSERT_EQ(pwrite(fd, std::string(lower.size(), 'x').data(), lower.size(), at),
                  static_cast<ssize_t>(lower.size()));
      }
      io::DropView(view);
      close(fd);
      unlink(path.c_str());
    }
  }
}

// A view finds the start of the line and copies the line out up to its
// end and a byte more, within its window and the room given, on either
// side of a window's end; a line that begins before the window is read
// from the file.
TEST(SearchView, FindsLinesAndCopiesThemOut) {
  const std::size_t window = io::kViewWindow;
  std::string content = "first\r\nsecond KEY\r\nthird";
  content += std::string(window - content.size() - 3, 'x') + "\nab";
  content += std::string(window / 2, 'y') + " CROSS\rz";
  std::string path = TempFile("view", content);
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  io::SearchView view;
  view.size = static_cast<std::int64_t>(content.size());
  const io::ViewFind key = io::FindInView(view, fd, 0, io::MakeSearcher("key", true));
  EXPECT_EQ(key.found, 14);
  EXPECT_EQ(key.line_start, 7);
  char out[64];
  // As a read of the room there gives it: past the line's end.
  ASSERT_EQ(io::CopyFromView(view, key.line_start, out, sizeof out), sizeof out);
  EXPECT_EQ(std::string(out, 17), "second KEY\r\nthird");
  EXPECT_EQ(io::CopyFromView(view, key.line_start, out, 4), 4u);
  EXPECT_EQ(io::CopyFromView(view, 21, out, sizeof out), sizeof out);
  const io::ViewFind cross = io::FindInView(view, fd, 20, io::MakeSearcher("CROSS", false));
  EXPECT_EQ(cross.found, static_cast<std::int64_t>(content.size()) - 7);
  EXPECT_EQ(cross.line_start, static_cast<std::int64_t>(window) - 2);   // behind the LF, in the window before
  ASSERT_EQ(io::CopyFromView(view, cross.found, out, sizeof out), 7u);  // up to the file's end
  EXPECT_EQ(std::string(out, 7), "CROSS\rz");
  EXPECT_EQ(io::CopyFromView(view, 3, out, sizeof out), 0u);  // before the window now mapped
  EXPECT_EQ(io::FindInView(view, fd, 0, io::MakeSearcher("absent", true)).found, -1);
  close(fd);
}

// A file that shrinks while it is mapped loses the pages behind its new
// end: a scan that reaches them ends, the program goes on, and the handler
// for such faults that was in force before the scan is back after it.
TEST(Search, AScanOfPagesAFileLostEnds) {
  const std::size_t page = io::kSearchPage;
  std::string content(3 * page, 'x');
  content.replace(page / 2, 4, "KEEP");
  std::string path = TempFile("shrink", content);
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* map = mmap(nullptr, 3 * page, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(page)), 0);
  struct sigaction before {};
  sigaction(SIGBUS, nullptr, &before);
  const auto* p = static_cast<const std::uint8_t*>(map);
  struct Case {
    const char* text;
    bool fold;
    std::size_t len;
    std::int64_t at;
  } cases[] = {
      {"keep", true, 3 * page, static_cast<std::int64_t>(page / 2)},  // before the lost pages
      {"gone", true, 3 * page, -2},
      {"g", false, 3 * page, -2},  // one byte as written: memchr
      {"gone", true, page, -1},    // only what is left
  };
  for (const Case& c : cases) EXPECT_EQ(io::FindInMapping(p, c.len, c.text, c.fold), c.at) << c.text;
  struct sigaction after {};
  sigaction(SIGBUS, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  munmap(map, 3 * page);
  close(fd);
  unlink(path.c_str());
}

// The same under a kept view: a search or a copy that reaches the lost
// pages cannot tell (the search goes the general way) and drops the view;
// the fault leaves its signal unblocked, and the handler in force before
// is back once no view is mapped.
TEST(SearchView, PagesTheFileLostEndTheViewAndNothingElse) {
  const std::size_t page = io::kSearchPage;
  std::string content(3 * page, 'x');
  content.replace(page / 2, 6, "KEEP\r\n");
  content.replace(2 * page, 4, "GONE");
  std::string path = TempFile("viewshrink", content);
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct sigaction before {};
  sigaction(SIGBUS, nullptr, &before);
  {
    io::SearchView view;
    view.size = static_cast<std::int64_t>(content.size());
    EXPECT_EQ(io::FindInView(view, fd, 0, io::MakeSearcher("gone", true)).found,
              2 * static_cast<std::int64_t>(page));
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(page)), 0);
    EXPECT_EQ(io::FindInView(view, fd, 0, io::MakeSearcher("keep", true)).found,
              static_cast<std::int64_t>(page / 2));
    char out[16];
    EXPECT_EQ(io::CopyFromView(view, 2 * static_cast<std::int64_t>(page), out, sizeof out), 0u);
    EXPECT_EQ(view.map, nullptr);
    EXPECT_EQ(io::FindInView(view, fd, 0, io::MakeSearcher("gone", true)).found, -2);
    EXPECT_EQ(view.map, nullptr);
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGBUS));
  }
  struct sigaction after {};
  sigaction(SIGBUS, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  close(fd);
}

// Against the plain definition: texts of every length from 1 to 40, taken
// from the content or made up, in contents of few letters (so that first
// and last bytes fit often), folded and as written.
TEST(Search, AgreesWithAPlainSearchAtEveryLength) {
  const std::string letters = "abAB\x84\x8e";
  std::uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  auto fold = [](std::string t) {
    for (char& c : t) c = static_cast<char>(platform::kUpperCase[static_cast<std::uint8_t>(c)]);
    return t;
  };
  for (int round = 0; round < 12; ++round) {
    std::string content;
    for (int k = 0; k < 300; ++k) content.push_back(letters[next() % letters.size()]);
    for (std::size_t m = 1; m <= 40; ++m) {
      std::string text = round % 2 ? content.substr(next() % (content.size() - m), m) : std::string();
      if (text.empty())
        for (std::size_t k = 0; k < m; ++k) text.push_back(letters[next() % letters.size()]);
      for (bool folded : {false, true}) {
        std::size_t want = folded ? fold(content).find(fold(text)) : content.find(text);
        EXPECT_EQ(Find(content, text, folded), want == std::string::npos ? -1 : static_cast<std::int64_t>(want))
            << "length " << m << (folded ? " folded" : "");
      }
    }
  }
}

TEST(Search, LineStartIsBehindTheLastCrOrLf) {
  std::string long_line = "a\n" + std::string(10000, 'y') + "KEY";
  struct Case {
    std::string content;
    std::int64_t pos, start;
  } cases[] = {
      {"first\r\nsecond", 9, 7},
      {"first\nsecond", 9, 6},
      {"first\rsecond", 9, 6},
      {"no line end", 5, 0},
      {long_line, static_cast<std::int64_t>(long_line.size()) - 3, 2},
      {"x\r\n", 3, 3},
  };
  for (const Case& c : cases) {
    std::string path = TempFile("start", c.content);
    int fd = open(path.c_str(), O_RDONLY);
    EXPECT_EQ(io::LineStartBefore(fd, c.pos), c.start) << c.content.substr(0, 20);
    close(fd);
  }
}

}  // namespace

namespace {

// A sparse file of 5 GiB with a line behind the 4 GiB mark.
TEST(LargeFiles, PositionsBeyond32BitsAreFoundAndClampedForTheScript) {
  const std::int64_t far = (std::int64_t{4} << 30) + 1000;
  std::string path = TempFile("large", "");
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_EQ(ftruncate(fd, std::int64_t{5} << 30), 0);
  ASSERT_EQ(pwrite(fd, "\nDEVICE=FAR.SYS\r\n", 17, far - 1), 17);
  EXPECT_EQ(io::FindInFile(fd, far - 5000, "far.sys", true), far + 7);
  EXPECT_EQ(io::LineStartBefore(fd, far + 7), far);
  close(fd);

  vars::Init();
  auto ch = std::make_unique<io::Channel>();
  ASSERT_TRUE(io::OpenTextFile(ch->file, path, 'R'));
  io::SeekTextFile(ch->file, far);
  platform::Text line;
  ASSERT_TRUE(io::ReadTextLine(ch->file, line));
  EXPECT_EQ(line.str(), "DEVICE=FAR.SYS");
  EXPECT_EQ(io::TextFilePosition(ch->file), far + 16);
  io::g_channels.slots[0] = std::move(ch);
  unit::RunLine("/FILEPOS 1 P");
  EXPECT_EQ(vars::GetNumber("P").value, 2147483647.0);
  io::CloseAllChannels(true);
  unlink(path.c_str());
}

// The form of a text file from its first block: UTF-8 only when valid and
// beyond ASCII; a character cut at the block's end does not count against
// it; what the block does not show comes from the fallback.
TEST(TextFiles, FormOfTheFirstBlock) {
  const io::TextForm dos{false, false}, host{true, true};
  const struct {
    std::string block;
    bool cut;
    io::TextForm fallback;
    bool utf8, lf;
  } cases[] = {
      {"Krak\xC3\xB3w;M\xC3\xBCller\n", false, dos, true, true},
      {"Krak\xC3\xB3w\r\n", false, dos, true, false},
      {"\x81"
       "ber\r\n",
       false, host, false, false},                        // code page 437 is never UTF-8
      {"\xC3\xA4 and \x81\n", false, host, false, true},  // nor are the two mixed
      {"plain\n", false, dos, false, true},               // ASCII: the fallback's encoding
      {"plain\r\n", false, host, true, false},
      {"no line end", false, host, true, true},
      {"", false, dos, false, false},
      {"abc\n\xC3\xBC\xE2\x82", true, dos, true, true},    // cut inside a character
      {"abc\n\xC3\xBC\xE2\x82", false, dos, false, true},  // the whole file: a broken character
  };
  for (const auto& c : cases) {
    io::TextForm f = io::FormOfBlock(c.block, c.cut, c.fallback);
    EXPECT_EQ(f.utf8, c.utf8) << c.block;
    EXPECT_EQ(f.lf, c.lf) << c.block;
  }
}

// Lines of a UTF-8 file reach the script in code page 437, its byte-order
// mark dropped; positions stay bytes of the file; lines written go out in
// the file's form.
TEST(TextFiles, Utf8LinesInAndOut) {
  const std::string path = TempFile("utf8",
                                    "\xEF\xBB\xBF"
                                    "Krak\xC3\xB3w\n\xE2\x82\xAC 5\n");
  io::TextFile f;
  ASSERT_TRUE(io::OpenTextFile(f, path, 'R'));
  EXPECT_TRUE(f.form.utf8);
  platform::Text line;
  ASSERT_TRUE(io::ReadTextLine(f, line));
  EXPECT_EQ(line.str(), "Krak\xA2w");
  EXPECT_EQ(io::TextFilePosition(f), 11);
  ASSERT_TRUE(io::ReadTextLine(f, line));
  EXPECT_EQ(line.str(), "? 5");  // the euro sign is no character of code page 437
  io::CloseTextFile(f);

  ASSERT_TRUE(io::OpenTextFile(f, path, 'W', io::TextForm{true, true}));
  ASSERT_TRUE(io::WriteTextLine(f,
                                "Gr\x81\xE1"
                                "e",
                                true));
  ASSERT_TRUE(io::WriteTextLine(f, "a&b", false));
  io::CloseTextFile(f);
  EXPECT_EQ(ReadAll(path),
            "Gr\xC3\xBC\xC3\x9F"
            "e\na&b");
  ASSERT_TRUE(io::OpenTextFile(f, path, 'A', io::TextForm{}));  // appending keeps the file's form
  ASSERT_TRUE(io::WriteTextLine(f, "\x81", true));
  io::CloseTextFile(f);
  EXPECT_EQ(ReadAll(path),
            "Gr\xC3\xBC\xC3\x9F"
            "e\na&b\xC3\xBC\n");
  std::remove(path.c_str());
}

}  // namespace
