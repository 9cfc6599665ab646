/*
 * Checks matching of file names against DOS wildcard patterns, and the test for whether a text
 * holds a wildcard at all. Pattern and name are each taken as a base and an extension, and both
 * parts must match.
 */
#include "platform/dosmatch.h"

#include <gtest/gtest.h>

#include <string>

#include "row_name.h"

namespace {

struct MatchCase {
  std::string pattern, name;
  bool matches;
};

class DosWildcards : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DosWildcards, NameAndExtensionMatchedApart) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(platform::DosMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Picker, DosWildcards,
    ::testing::Values(MatchCase{"*.*", "readme.txt", true}, MatchCase{"*.*", "README", true},
                      MatchCase{"*.*", ".profile", true},
                      MatchCase{"*.TXT", "readme.txt", true},       // case does not matter
                      MatchCase{"*.TXT", "readme.txt.bak", false},  // the extension is after the last dot
                      MatchCase{"*.TXT", "txt", false}, MatchCase{"*", "README", true},
                      MatchCase{"*", "readme.txt", false},  // no dot: an empty extension
                      MatchCase{"*.", "README", true}, MatchCase{"R*.T*", "readme.txt", true},
                      MatchCase{"R*E.TXT", "rxyz.txt", true},  // what follows "*" in its part is ignored
                      MatchCase{"?.TXT", "a.txt", true}, MatchCase{"?.TXT", ".txt", true},
                      MatchCase{"?.TXT", "ab.txt", false}, MatchCase{"A??.*", "a.c", true},
                      MatchCase{"A?B.*", "a.c", false}, MatchCase{"README", "readme", true},
                      MatchCase{"README", "readme.txt", false}, MatchCase{"R\x84.*", "r\x8E.x", true}),
    [](const ::testing::TestParamInfo<MatchCase>& row) {
      // Patterns repeat between rows, so the name joins in: the fourth row becomes
      // 3_TXT_readme_txt.
      return unit::RowName(row.index, row.param.pattern + " " + row.param.name);
    });

// Either wildcard counts, also behind a drive and directory.
TEST(DosWildcards, HasWildcards) {
  EXPECT_TRUE(platform::HasWildcards("A?.TXT"));
  EXPECT_TRUE(platform::HasWildcards("C:\\DIR\\*"));
  EXPECT_FALSE(platform::HasWildcards("C:\\DIR\\README.TXT"));
}

}  // namespace
