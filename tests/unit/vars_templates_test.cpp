#include "vars/templates.h"

#include <gtest/gtest.h>

#include <string>

#include "row_name.h"

namespace {

// The template comes first here, but MatchTemplate takes the text first, so the test body swaps
// them.
struct TemplateCase {
  std::string templ;
  std::string text;
  bool matches;
};

class Template : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(Template, Matches) {
  const TemplateCase& c = GetParam();
  EXPECT_EQ(vars::MatchTemplate(c.text, c.templ), c.matches) << c.templ << " against " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Templates, Template,
    ::testing::Values(
        // Character classes and whole-text matching.
        TemplateCase{"###", "1,5", true}, TemplateCase{"###", "+-.", true}, TemplateCase{"###", "12", false},
        TemplateCase{"###", "1234", false}, TemplateCase{"###", "12a", false},
        TemplateCase{"^~~~", "Word", true}, TemplateCase{"^~~~", "WORD", false},
        TemplateCase{"^~~~", "word", false}, TemplateCase{"@@", "aZ", true}, TemplateCase{"@", "\x82", false},
        TemplateCase{"??", "\x01\xFF", true}, TemplateCase{"AB", "AB", true}, TemplateCase{"AB", "Ab", false},
        TemplateCase{"\\#", "#", true}, TemplateCase{"\\#", "5", false}, TemplateCase{"a\\", "a\\", false},
        // Groups.
        TemplateCase{"[A-F,x]", "C", true}, TemplateCase{"[A-F,x]", "x", true},
        TemplateCase{"[A-F,x]", "G", false}, TemplateCase{"[~0-9]", "a", true},
        TemplateCase{"[~0-9]", "5", false}, TemplateCase{"[a-c}", "b", true}, TemplateCase{"[]", "a", false},
        TemplateCase{"[abc]", "a", false}, TemplateCase{"[\x80-\xFF]", "\x9A", true},
        // Blocks.
        TemplateCase{"{YES|NO|}!", "YES!", true}, TemplateCase{"{YES|NO|}!", "NO!", true},
        TemplateCase{"{YES|NO|}!", "!", true}, TemplateCase{"{YES|NO|}!", "MAYBE!", false},
        TemplateCase{"{|YES}", "YES", false}, TemplateCase{"{A|AB}B", "AB", true},
        // Sequences search forward and restart without backing up.
        TemplateCase{"\"ab\"", "aab", true}, TemplateCase{"\"aab\"", "aaab", false},
        TemplateCase{"\"ab\"", "xxab", true}, TemplateCase{"\"#@\"x", "a1bx", true},
        TemplateCase{"\"ab\"", "abx", false}, TemplateCase{"\"ab", "ab", true},
        TemplateCase{"\"\"a", "a", true},
        // Star: no backtracking.
        TemplateCase{"*", "anything", true}, TemplateCase{"*X", "abcX", true},
        TemplateCase{"*X", "aXbX", false}, TemplateCase{"*?", "a", true}, TemplateCase{"*?", "ab", false},
        TemplateCase{"A*", "A", true}, TemplateCase{"A**", "A", false}, TemplateCase{"A*B", "A", false},
        TemplateCase{"**X", "aX", true}, TemplateCase{"A*BC", "AxBBC", false},
        // Anchor and the backward pass.
        TemplateCase{"A>Z", "AZ", true}, TemplateCase{"A>Z", "AbcZ", true}, TemplateCase{"A>Z", "AbcY", false},
        TemplateCase{"A>", "AB", true}, TemplateCase{"A>", "A", false}, TemplateCase{">Z", "Z", true},
        TemplateCase{"A>AZ", "AZ", true}, TemplateCase{"A>{.TXT|.DOC}", "A.DOC", true},
        TemplateCase{"A>*", "AB", false}, TemplateCase{"A>XYZ", "AZ", false},
        TemplateCase{"A>\"Z\"", "AZ", false}, TemplateCase{"*>.TXT", "FILE.TXT", true},
        TemplateCase{"A>B>C", "AxC", true},
        // Empty text or template.
        TemplateCase{"", "a", false}, TemplateCase{"*", "", false}, TemplateCase{"", "", false}),
    unit::NameBy(&TemplateCase::templ));

TEST(Templates, TooManyElementsAndLongTexts) {
  std::string text(255, 'a');
  // Text and template have equal length, yet 255 elements are one too many.
  EXPECT_FALSE(vars::MatchTemplate(text, std::string(255, '?')));
  // The escaped a takes two characters but counts as one element, so this 255-character template
  // has 254 elements and fits the 254-character text.
  EXPECT_TRUE(vars::MatchTemplate(text.substr(1), std::string(253, '?') + "\\a"));
  EXPECT_FALSE(vars::MatchTemplate(text, std::string(254, '?') + "\\"));
  // The backward pass uses the last 200 characters; the 55 before them need no element.
  EXPECT_TRUE(vars::MatchTemplate(text, ">" + std::string(200, 'a')));
  EXPECT_FALSE(vars::MatchTemplate("ab", ">" + std::string(200, 'a')));
  // The block is never closed and is far longer than the text.
  EXPECT_FALSE(vars::MatchTemplate("ab", "{" + std::string(250, 'a')));
}

}  // namespace
