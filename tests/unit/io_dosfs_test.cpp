#include "platform/dosfs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <sys/statvfs.h>

namespace {

std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

TEST(DosStamps, LocalTimeWithEvenSecondsFrom1980On) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    std::time_t t;
    platform::DosStamp s;
  } cases[] = {
      {UtcTime(1994, 3, 9, 19, 5, 5), {1994, 3, 9, 19, 5, 4}},
      {UtcTime(2005, 12, 31, 23, 59, 59), {2005, 12, 31, 23, 59, 58}},
      {UtcTime(1975, 6, 1, 8, 0, 0), {1980, 6, 1, 8, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("time " + std::to_string(c.t));
    platform::DosStamp s = platform::StampOf(c.t);
    EXPECT_EQ(std::vector<int>({s.year, s.month, s.day, s.hour, s.minute, s.second}),
              std::vector<int>({c.s.year, c.s.month, c.s.day, c.s.hour, c.s.minute, c.s.second}));
  }
  setenv("TZ", "CET-1", 1);  // local time, not UTC
  tzset();
  EXPECT_EQ(platform::StampOf(UtcTime(1994, 3, 9, 18, 5, 4)).hour, 19);
  unsetenv("TZ");
  tzset();
}

// The true figure, not one cut at 2^31: what the file system itself says.
TEST(FreeSpace, TrueFigureAndMinusOneForADriveThatIsNotMapped) {
  setenv("VANO_DRIVES", "C=/;D=/proc", 1);
  std::string error;
  ASSERT_TRUE(platform::InitDrives(error));
  struct statvfs fs;
  ASSERT_EQ(statvfs("/", &fs), 0);
  const std::uint64_t expected = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  const std::int64_t c = platform::FreeBytes(2);
  // Files may come and go between the two looks: allow 64 MiB of drift.
  EXPECT_NEAR(static_cast<double>(c), static_cast<double>(expected), 64.0 * 1024 * 1024);
  EXPECT_EQ(platform::FreeBytes(3), 0);    // /proc has no free bytes
  EXPECT_EQ(platform::FreeBytes(16), -1);  // Q: is not mapped
  unsetenv("VANO_DRIVES");
  ASSERT_TRUE(platform::InitDrives(error));
}

// The last name of a DOS name, as the script search, the trace, the
// backup names and the file picker take it.
TEST(DosNames, LastNameAfterTheLastSeparatorOrTheDrive) {
  struct Case {
    const char* name;
    const char* last;
  } cases[] = {
      {"README.TXT", "README.TXT"},      // no directory
      {"C:", ""},                        // a drive alone
      {"C:X.SCR", "X.SCR"},              // a drive, no directory
      {"C:\\DOCS\\", ""},                // a trailing separator
      {"C:\\DOCS\\A.TXT", "A.TXT"},      // a full name
      {"DIR/SUB\\A.B", "A.B"},           // both separators
      {"C:\\DOCS\\A:B.TXT", "A:B.TXT"},  // a host name holding ":"
      {"AB:C", "AB:C"},                  // a ":" that is no drive
      {"1:X", "1:X"},                    // nor is a digit one
      {"C:\\DOCS\\A\\B.TXT", "B.TXT"},   // a host name holding "\" reads as two
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::DosLastName(c.name), c.last);
  }
}

}  // namespace
