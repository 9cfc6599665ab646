/*
 * Checks the DOS-style environment block, a run of NAME=value strings that each end in a NUL, with
 * one more NUL closing the list. Most tests fill the global io::g_environment by hand, then look
 * up or set variables and compare the raw bytes, so the order of entries and stray NULs count too.
 * The last two go through a script line and through a block built from the host. As the block is
 * shared, each test sets it up before use.
 */
#include "io/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/dosfs.h"
#include "run_line.h"
#include "vars/store.h"

namespace {

// A block of the strings given and the size asked for.
void UseBlock(std::initializer_list<std::string> strings, std::size_t size) {
  io::g_environment.bytes.clear();
  for (const std::string& s : strings) io::g_environment.bytes += s + '\0';
  io::g_environment.bytes += '\0';
  // The size is the block's capacity, not its current length, and it is the limit that setting a
  // variable is measured against.
  io::g_environment.size = size;
}

// The bytes UseBlock would store for the same strings, as the expected value: {"A=1"} gives A=1
// and two NULs.
std::string Block(std::initializer_list<std::string> strings) {
  std::string b;
  for (const std::string& s : strings) b += s + '\0';
  return b + '\0';
}

TEST(Environment, LookupUpperCasesOnlyAsciiLettersAndCutsTheNameAt31) {
  const std::string long_name(31, 'N');
  UseBlock({"COMSPEC=C:\\COMMAND.COM", "PATHX=no", "PATH=C:\\DOS", "lower=hidden", long_name + "=long",
            "\x84X=accented"},
           256);
  struct Case {
    std::string name, value;
  } cases[] = {
      {"comspec", "C:\\COMMAND.COM"},
      {"PATH", "C:\\DOS"},
      {"PATHX", "no"},
      {"lower", ""},  // a lower-case host name cannot be reached
      {"MISSING", ""},
      {long_name + "IGNORED", "long"},
      {"\x84X", "accented"},  // only a-z are upper-cased
      {"\x8eX", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(io::EnvLookup(c.name).str(), c.value) << c.name;
}

TEST(Environment, SetAddsReplacesAndRemoves) {
  UseBlock({"A=1", "MODE=OLD", "Z=2"}, 64);
  io::SetEnvironmentVariable("mode", "X");
  // A replaced variable is taken out and added again at the end, so MODE moves behind Z.
  EXPECT_EQ(io::g_environment.bytes, Block({"A=1", "Z=2", "MODE=X"}));
  EXPECT_EQ(io::EnvLookup("MODE").str(), "X");
  io::SetEnvironmentVariable("MODE=", "");
  EXPECT_EQ(io::g_environment.bytes, Block({"A=1", "Z=2"}));
  io::SetEnvironmentVariable("", "x");
  EXPECT_EQ(io::g_environment.bytes, Block({"A=1", "Z=2"}));
  io::SetEnvironmentVariable("\x84name", "v");  // the accented letter is upper-cased too
  // Lookup leaves 0x84 as it is, so the stored name is reached only by asking for 0x8E.
  EXPECT_EQ(io::EnvLookup("\x8ENAME").str(), "v");
}

TEST(Environment, ANulEndsTheNameOrTheValueAndNeverTheList) {
  using namespace std::string_view_literals;
  UseBlock({"A=1"}, 64);
  // The sv literals carry their length; a plain C string would already end at the NUL before the
  // call.
  io::SetEnvironmentVariable("B"sv, "x\0y"sv);
  io::SetEnvironmentVariable("C\0D"sv, "2"sv);
  io::SetEnvironmentVariable("\0E"sv, "3"sv);  // no name left: nothing changes
  io::SetEnvironmentVariable("A"sv, "\0"sv);   // no value left: removed
  io::SetEnvironmentVariable("F"sv, "4"sv);
  EXPECT_EQ(io::g_environment.bytes, Block({"B=x", "C=2", "F=4"}));
}

TEST(Environment, AValueTooLongForTheRoomChangesNothing) {
  // 11 bytes in use ("A=1" and "MODE=X" with their NULs) in a block of 24.
  UseBlock({"A=1", "MODE=X"}, 24);
  const std::string before = io::g_environment.bytes;
  io::SetEnvironmentVariable("MODE", "12345678901234");  // 11 - 6 + 19 = 24: not less than 24
  EXPECT_EQ(io::g_environment.bytes, before);
  io::SetEnvironmentVariable("NEW", "12345678");  // 11 + 12 + 1 = 24
  EXPECT_EQ(io::g_environment.bytes, before);
  io::SetEnvironmentVariable("NEW", "1234567");  // 11 + 11 + 1 = 23: fits
  // The strict limit keeps a byte for the closing NUL: 4 + 7 + 12 = 23 bytes of strings, 24 with
  // it.
  EXPECT_EQ(io::g_environment.bytes, Block({"A=1", "MODE=X", "NEW=1234567"}));
  io::SetEnvironmentVariable("MODE", "XY");  // 23 - 6 + 7 = 24: the shorter old value stays
  EXPECT_EQ(io::EnvLookup("MODE").str(), "X");
  io::SetEnvironmentVariable("MODE", "");  // removing always fits
  EXPECT_EQ(io::g_environment.bytes, Block({"A=1", "NEW=1234567"}));
}

TEST(Environment, GetEnvStoresUnderTheNameAsGiven) {
  vars::Init();
  UseBlock({"COMSPEC=C:\\COMMAND.COM"}, 64);
  for (const char* line : {"/GETENV comspec", "/GETENV other=="}) unit::RunLine(line);
  EXPECT_EQ(vars::GetText("COMSPEC").value.str(), "C:\\COMMAND.COM");
  EXPECT_EQ(vars::GetText("other==").value.str(), "");
  // An empty value alone could also mean no variable; this shows that one was stored.
  EXPECT_TRUE(vars::GetText("other==").found_as_text);
}

TEST(Environment, BuiltFromTheHostWithRoomAndPathInDosForm) {
  std::string error;
  ASSERT_TRUE(platform::InitDrives(error));
  setenv("VANO_TEST_ENTRY", "value", 1);
  setenv("PATH", "/usr/bin:/bin", 1);
  // The host variables must be set before this call, which copies them into the block.
  io::InitEnvironment();
  EXPECT_EQ(io::EnvLookup("vano_test_entry").str(), "value");
  EXPECT_GE(io::g_environment.size, io::g_environment.bytes.size() + io::kEnvironmentRoom);
  EXPECT_LE(io::g_environment.size, io::kEnvironmentMax);
  EXPECT_EQ(io::EnvLookup("PATH").str(), "C:\\USR\\BIN;C:\\BIN");
}

}  // namespace
