#include "io/files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The progress line of a large copy: the name, a bar of 40 cells filled in
// proportion, the percentage, the whole row.
TEST(CopyProgress, LineShowsHowFarTheCopyHasCome) {
  struct Case {
    std::uint64_t done, total;
    std::size_t filled;
    const char* percent;
  };
  for (const Case& c : {Case{0, 1000, 0, "  0%"}, Case{500, 1000, 20, " 50%"}, Case{999, 1000, 39, " 99%"},
                        Case{1000, 1000, 40, "100%"}, Case{5, 0, 40, "100%"}}) {
    const std::string line = io::CopyProgressLine("LOGO.BIN", c.done, c.total).str();
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(0, 18), " Copying LOGO.BIN ");
    EXPECT_EQ(line.substr(34, 40), std::string(c.filled, '\xDB') + std::string(40 - c.filled, '\xB0'))
        << c.done;
    EXPECT_EQ(line.substr(75, 4), c.percent) << c.done;
  }
  // A long name is cut to leave the bar its place.
  EXPECT_EQ(io::CopyProgressLine(std::string(60, 'N'), 1, 2).str().substr(33, 2), " \xDB");
}

}  // namespace
