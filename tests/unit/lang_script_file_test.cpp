#include "lang/script_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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
    ::testing::Values(
        LineCase{"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        LineCase{"a\n\nb\n", {"a", "", "b"}},
        LineCase{"a\r\n\x1a" "b\r\n", {"a"}},                  // Ctrl-Z ends the file
        LineCase{std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        LineCase{std::string(300, 'y') + "\nz", {std::string(255, 'y'), "z"}},
        LineCase{"\xEF\xBB\xBF\xC2\xBB" "A\xC2\xAB\n", {"\xAF" "A\xAE"}},  // UTF-8 becomes code page 437
        LineCase{"\xC3\xA4\xE2\x82\xAC\n", {"\x84?"}},                      // a character it lacks is "?"
        LineCase{"\xAF" "A\xAE\n", {"\xAF" "A\xAE"}}));                     // code page 437 bytes as they are

// A script written for this host makes its text files as Linux tools do;
// the DOS forms (code page 437 text, CR LF, scrambled) make them the DOS way.
TEST(ScriptForm, HostFormIsUtf8OrAsciiWithLoneLineFeeds) {
  const struct {
    std::string bytes;
    bool host_form;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F" "e\r\n", true},  // UTF-8, whatever its line ends
      {"plain\nascii\n", true},
      {"plain\r\nascii\r\n", false},
      {"mixed\nends\r\n", false},
      {"one line, no end", false},
      {"\x81" "ber\n", false},              // code page 437
      {"/VANO\n\xE5\n", false},          // scrambled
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

}  // namespace
