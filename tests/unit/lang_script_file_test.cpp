#include "lang/script_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "row_name.h"

namespace {

// Every byte value but the line ends, spread over lines of at most 100.
std::vector<std::string> AllByteLines() {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') all.push_back(static_cast<char>(b));
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < all.size(); i += 100) lines.push_back(all.substr(i, 100));
  return lines;
}

TEST(Scrambling, EveryByteSurvivesTheRoundTrip) {
  for (const std::string& line : AllByteLines()) {
    std::string s = lang::ScrambleLine(line);
    EXPECT_EQ(s.find_first_of(std::string("\r\n\x1a", 3)), std::string::npos);
    EXPECT_EQ(lang::Unscramble(s).str(), line);
  }
}

TEST(Scrambling, ALineThatWouldReadAsTheMarkerIsEscaped) {
  std::string line;
  for (char c : std::string("/VANO")) line.push_back(static_cast<char>(c ^ lang::kScrambleKey));
  std::string s = lang::ScrambleLine(line);
  EXPECT_NE(s, "/VANO");
  EXPECT_EQ(lang::Unscramble(s).str(), line);
  EXPECT_EQ(lang::Unscramble("/VANO").str(), "*");
}

TEST(Scrambling, ALoneBackslashAtTheEndIsDropped) {
  std::string s = lang::ScrambleLine("ab");
  EXPECT_EQ(lang::Unscramble(s + "\\").str(), "ab");
}

TEST(Scrambling, AScrambledFileReadsBackLineByLine) {
  std::vector<std::string> lines = AllByteLines();
  lines.push_back(std::string(255, 'x'));  // a full-length line stays whole
  std::string file = "/VANO\r\n";
  for (const std::string& l : lines) file += lang::ScrambleLine(l) + "\r\n";
  std::string path = ::testing::TempDir() + "scrambled" + std::to_string(getpid()) + ".scr";
  std::ofstream(path, std::ios::binary) << file;

  lang::ScriptFile f;
  ASSERT_TRUE(lang::LoadScriptFile(path, f));
  EXPECT_FALSE(f.utf8);
  std::uint32_t pos = f.start;
  platform::Text line;
  ASSERT_TRUE(lang::NextLine(f, pos, true, line));
  EXPECT_EQ(line.str(), "*");  // the marker reads as a comment
  for (const std::string& want : lines) {
    ASSERT_TRUE(lang::NextLine(f, pos, true, line));
    EXPECT_EQ(line.str(), want);
  }
  EXPECT_FALSE(lang::NextLine(f, pos, true, line));
  std::remove(path.c_str());
}

struct LineCase {
  std::string bytes;
  std::vector<std::string> lines;
};

class ReadLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLines, SplitsAsScriptsAreRead) {
  // Each case runs in a process of its own, in parallel: one file each.
  std::string path = ::testing::TempDir() + "lines" + std::to_string(getpid()) + ".scr";
  std::ofstream(path, std::ios::binary) << GetParam().bytes;
  lang::ScriptFile f;
  ASSERT_TRUE(lang::LoadScriptFile(path, f));
  std::uint32_t pos = f.start;
  platform::Text line;
  std::vector<std::string> got;
  while (lang::NextLine(f, pos, false, line)) got.push_back(line.str());
  EXPECT_EQ(got, GetParam().lines);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ReadLines,
    ::testing::Values(LineCase{"a\r\nb\rc\nd", {"a", "b", "c", "d"}}, LineCase{"a\n\nb\n", {"a", "", "b"}},
                      LineCase{"a\r\n\x1a"
                               "b\r\n",
                               {"a"}},  // Ctrl-Z ends the file
                      LineCase{std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
                      LineCase{std::string(300, 'y') + "\nz", {std::string(255, 'y'), "z"}},
                      LineCase{"\xEF\xBB\xBF\xC2\xBB"
                               "A\xC2\xAB\n",
                               {"\xAF"
                                "A\xAE"}},                            // UTF-8 becomes code page 437
                      LineCase{"\xC3\xA4\xE2\x82\xAC\n", {"\x84?"}},  // a character it lacks is "?"
                      LineCase{"\xAF"
                               "A\xAE\n",
                               {"\xAF"
                                "A\xAE"}}),  // code page 437 bytes as they are
    unit::NameBy(&LineCase::bytes));

// A script written for this host makes its text files as Linux tools do;
// the DOS forms (code page 437 text, CR LF, scrambled) make them the DOS way.
TEST(ScriptForm, HostFormIsUtf8OrAsciiWithLoneLineFeeds) {
  const struct {
    std::string bytes;
    bool host_form;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e\r\n",
       true},  // UTF-8, whatever its line ends
      {"plain\nascii\n", true},
      {"plain\r\nascii\r\n", false},
      {"mixed\nends\r\n", false},
      {"one line, no end", false},
      {"\x81"
       "ber\n",
       false},                   // code page 437
      {"/VANO\n\xE5\n", false},  // scrambled
  };
  std::string path = ::testing::TempDir() + "form" + std::to_string(getpid()) + ".scr";
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.bytes;
    lang::ScriptFile f;
    ASSERT_TRUE(lang::LoadScriptFile(path, f));
    EXPECT_EQ(f.host_form, c.host_form) << c.bytes;
  }
  std::remove(path.c_str());
}

// Windowed reading: a file larger than the window, read through windows of
// a few bytes, reads every line as the whole file reads it, from its start
// on and after jumps to any line in either direction, and makes the same
// decisions (UTF-8 or not, where line 1 starts, scrambled, host form, end).
struct WindowCase {
  const char* name;
  std::string bytes;
};

std::string Repeat(std::string_view piece, std::size_t n) {
  std::string out;
  while (n--) out += piece;
  return out;
}

std::vector<WindowCase> WindowCases() {
  std::vector<WindowCase> cases;
  std::string ends;  // every line length from 0 to 70, so that CR LF pairs fall across every edge
  for (int n = 0; n <= 70; ++n) ends += std::string(n, static_cast<char>('a' + n % 26)) + "\r\n";
  cases.push_back({"CR LF at every offset", ends});
  std::string cuts;  // lines about the 255-byte cut, and longer than the windows
  for (int n : {254, 255, 256, 257, 600, 3000})
    cuts += std::string(n, static_cast<char>('0' + n % 10)) + "\r\n";
  cases.push_back({"255-byte cuts", cuts + "last, no line end"});
  cases.push_back({"lone CR and LF", "a\rb\nc\r\r\nd\n\ne\r" + Repeat("xy\r", 40) + Repeat("z\n", 40)});
  std::string scrambled = "/VANO\r\n";
  for (int n = 0; n < 60; ++n) {
    std::string line(static_cast<std::size_t>(n * 7), static_cast<char>(n * 37));
    scrambled += lang::ScrambleLine(line) + "\r\n";
  }
  scrambled += lang::ScrambleLine(std::string(700, '\x1a')) + "\r\n";  // escapes all along a long line
  cases.push_back({"scrambled", scrambled});
  const std::string utf8 = Repeat("\xC3\xA9t\xC3\xA9 \xE2\x94\x80\xF0\x9F\x98\x80\r\n", 30) +
                           Repeat("\xE2\x94\x80", 400) + "\n" +       // longer than a window, valid
                           Repeat("\xC3\xA9", 600) + "\xFF" + "\n" +  // longer, a bad byte at its end
                           Repeat("\xE2\x94", 3) + "\n";              // a sequence cut short by its line end
  cases.push_back({"UTF-8", utf8});
  cases.push_back({"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8});
  // One line not UTF-8 (its sequence cut by its line end) against three
  // that are: UTF-8 only when the cut line ends where its LF stands.
  cases.push_back(
      {"a sequence cut by a line end", "\xC3\n\xC3\xA9\n\xC3\xA9\n\xC3\xA9\n" + Repeat("ascii\n", 300)});
  // Malformed forms (overlong, a surrogate, past U+10FFFF, a sequence broken
  // by a plain character) against two lines
  // that are UTF-8: the script is UTF-8 only if they are taken for UTF-8.
  for (const char* bad :
       {"\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC1\xAF", "\xC3\x41\xA9"})
    cases.push_back({"malformed UTF-8", std::string(bad) + "\n\xC3\xA9\n\xC3\xA9\n" + Repeat("ascii\n", 300)});
  cases.push_back({"Ctrl-Z ends it", ends + "\x1a" + ends});
  cases.push_back({"host form", Repeat("plain ascii\n", 80)});
  std::mt19937 rng(11);
  const char pool[] = {'a', ' ', '\r', '\n', ':', '\\', '\xC3', '\xA9', '\xE2', '\x94', '\x80', '\xFF', '\x1a'};
  for (int k = 0; k < 6; ++k) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) {
      const char c = pool[rng() % sizeof pool];
      if (c != '\x1a' || rng() % 50 == 0) bytes.push_back(c);
    }
    cases.push_back({"random bytes", (k % 2 ? "/vano\r\n" : "") + bytes});
  }
  return cases;
}

struct ReadLine {
  std::uint32_t at, next;
  std::string text;
};

std::vector<ReadLine> AllLines(lang::ScriptFile& f) {
  std::vector<ReadLine> lines;
  std::uint32_t pos = f.start;
  platform::Text line;
  for (std::uint32_t at = pos; lang::NextLine(f, pos, f.marker, line); at = pos)
    lines.push_back({at, pos, line.str()});
  return lines;
}

TEST(WindowedScript, ReadsAsTheWholeFileReads) {
  const std::string path = ::testing::TempDir() + "windowed" + std::to_string(getpid()) + ".scr";
  for (const WindowCase& c : WindowCases()) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    lang::ScriptFile whole;
    ASSERT_TRUE(lang::LoadScriptFile(path, whole));
    const std::vector<ReadLine> want = AllLines(whole);
    for (std::uint32_t window : {5u, 16u, 64u, 150u}) {
      if (c.bytes.size() <= window * lang::kScriptWindows) continue;  // read whole
      SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(window));
      lang::ScriptFile f;
      f.window_max = window;
      ASSERT_TRUE(lang::OpenScriptFile(path, f));
      ASSERT_TRUE(f.windowed);
      EXPECT_EQ(f.end, whole.end);
      EXPECT_EQ(f.utf8, whole.utf8);
      EXPECT_EQ(f.start, whole.start);
      EXPECT_EQ(f.marker, whole.marker);
      EXPECT_EQ(f.host_form, whole.host_form);
      const std::vector<ReadLine> got = AllLines(f);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].at, want[i].at) << i;
        EXPECT_EQ(got[i].next, want[i].next) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
      }
      // Jumps: any line, forward and backward, reads as it does in order;
      // the window holds at least the first bytes of a held line.
      std::mt19937 rng(window);
      for (int k = 0; k < 200 && !want.empty(); ++k) {
        const ReadLine& l = want[rng() % want.size()];
        ASSERT_TRUE(lang::HoldBytes(f, l.at, 4));
        EXPECT_EQ(lang::HeldBytes(f, l.at, 4), whole.bytes().substr(l.at, 4));
        std::uint32_t pos = l.at;
        platform::Text line;
        ASSERT_TRUE(lang::NextLine(f, pos, f.marker, line));
        EXPECT_EQ(pos, l.next);
        EXPECT_EQ(line.str(), l.text);
      }
      EXPECT_FALSE(f.changed);
    }
  }
  std::remove(path.c_str());
}

// A windowed script's file that changes while it is read is read as it now
// is: a load finds it changed and its end anew. One that is erased is still
// read from the open file.
TEST(WindowedScript, AChangedFileIsReadAsItNowIsAndAnErasedOneAsItWas) {
  const std::string path = ::testing::TempDir() + "changed" + std::to_string(getpid()) + ".scr";
  std::string lines;
  for (int n = 0; n < 100; ++n) lines += "line " + std::to_string(n) + "\r\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << lines;
  lang::ScriptFile f;
  f.window_max = 64;
  ASSERT_TRUE(lang::OpenScriptFile(path, f));
  std::uint32_t pos = f.start;
  platform::Text line;
  ASSERT_TRUE(lang::NextLine(f, pos, false, line));
  EXPECT_EQ(line.str(), "line 0");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "cut\r\n\x1a" << lines;
  std::vector<std::string> rest;
  while (lang::NextLine(f, pos, false, line)) rest.push_back(line.str());
  EXPECT_TRUE(f.changed);
  EXPECT_EQ(f.end, 5u);         // at the Ctrl-Z
  EXPECT_LT(rest.size(), 10u);  // what the window held when the file changed
  EXPECT_FALSE(lang::HoldBytes(f, 200, 4) && !lang::HeldBytes(f, 200, 4).empty());

  std::ofstream(path, std::ios::binary | std::ios::trunc) << lines;
  lang::ScriptFile g;
  g.window_max = 64;
  ASSERT_TRUE(lang::OpenScriptFile(path, g));
  std::remove(path.c_str());
  const std::vector<ReadLine> all = AllLines(g);
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.back().text, "line 99");
  EXPECT_FALSE(g.changed);
  // Opened again by name, it is gone.
  lang::ReleaseScriptFile(g);
  EXPECT_FALSE(lang::ReopenScriptFile(g));
}

}  // namespace
