/*
 * Checks how numbers are written as text and read back from it. Tables of rows go through one
 * parameterized test each, for the default text, for pictures and for 32-bit integers, and the
 * row's text is handed to unit::NameBy to name the case. Plain tests add what a table can't show
 * well: that the shorter ways of writing a number agree with the picture, how very long pictures
 * behave, and how far byte counts reach. The tests share no state, so their order doesn't matter.
 */
#include "vars/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "row_name.h"

namespace {

struct NumberCase {
  double value;
  std::string text;
};

class DefaultNumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DefaultNumberText, Writes) {
  // The value goes into the failure message because several rows expect the same text, such as "0"
  // or the row of asterisks.
  EXPECT_EQ(vars::FormatNumber(GetParam().value).str(), GetParam().text) << GetParam().value;
}

// The default text rounds to ten decimals and drops trailing zeros, so 1e-11 becomes "0", and
// -1e-11 loses its minus too. A minus takes one of the 15 integer positions: -12345678901234 has
// 14 digits and fits, while -1e14 has 15 and gives the overflow form. Infinity and NaN give that
// form as well, with the point kept in its place.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DefaultNumberText,
    ::testing::Values(NumberCase{2.5, "2.5"}, NumberCase{3, "3"}, NumberCase{-0.25, "-0.25"},
                      NumberCase{1.0 / 3, "0.3333333333"}, NumberCase{2.0 / 3, "0.6666666667"},
                      NumberCase{12.50, "12.5"}, NumberCase{12.0, "12"}, NumberCase{0, "0"},
                      NumberCase{-0.0, "0"}, NumberCase{1e-11, "0"}, NumberCase{-1e-11, "0"},
                      NumberCase{0.1 + 0.2, "0.3"}, NumberCase{123456789012345.0, "123456789012345"},
                      NumberCase{-12345678901234.0, "-12345678901234"},
                      NumberCase{1e15, "***************.**********"},
                      NumberCase{-1e14, "***************.**********"},
                      NumberCase{std::numeric_limits<double>::infinity(), "***************.**********"},
                      NumberCase{std::numeric_limits<double>::quiet_NaN(), "***************.**********"},
                      NumberCase{1e300, "***************.**********"}, NumberCase{-5, "-5"}),
    unit::NameBy(&NumberCase::text));

// The names of arguments ("SHOW01") write their number's two digits
// directly where the picture "@@" writes them; from 100 on they take the
// picture. Both roads must agree on every number an argument can have.
TEST(Numbers, ArgumentNumbersAreThePicturesTwoDigits) {
  for (int k = 0; k <= 99; ++k) {
    // The braces make a string of two characters, for 7 '0' and '7'. The casts are needed because
    // an int doesn't narrow to char inside braces.
    const std::string digits{static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10)};
    EXPECT_EQ(vars::FormatNumberPicture("@@", k).str(), digits) << k;
  }
}

// Whole numbers take a shorter road than the default picture; both must
// write the same text at the edges: signs, 2^31, 2^53, the 15 integer
// positions (14 digits with a minus), negative zero, fractions close by.
TEST(DefaultNumberTextOfWholeNumbers, IsWhatThePictureWrites) {
  auto by_picture = [](double v) {
    std::string t = vars::FormatNumberPicture("###############.##########", v).str();
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    if (t.find('.') != std::string::npos) {
      // Zeros are cut only when there is a point, or "100" would shrink to "1". With the point,
      // "100.0000000000" becomes "100." here and "100" once the point is popped.
      t.erase(t.find_last_not_of('0') + 1);
      if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return t.empty() ? std::string("0") : t;
  };
  // 9007199254740993 has no double of its own and rounds to 2^53, so that row repeats its
  // neighbour. The values ending in .5 are not whole and must keep their fraction.
  std::vector<double> values = {0,
                                -0.0,
                                1,
                                -1,
                                0.5,
                                -0.5,
                                1e-20,
                                2147483647.0,
                                2147483648.0,
                                -2147483648.0,
                                -2147483649.0,
                                4294967296.0,
                                9007199254740992.0,
                                9007199254740993.0,
                                999999999999999.0,
                                1e15,
                                -99999999999999.0,
                                -1e14,
                                -999999999999999.0,
                                999999999999999.5,
                                99999999999999.5,
                                -99999999999999.5};
  double p = 1;
  // Walks powers of ten from 1 to 1e16, where the count of digits changes. For p = 100 it adds
  // 100, 99, 101, 233 and the negatives of the first three; trunc turns 233.33 into a whole
  // number. For p = 1, -(p - 1) is negative zero.
  for (int digits = 1; digits <= 17; ++digits, p *= 10)
    for (double v : {p, p - 1, p + 1, 7 * p / 3, -p, -(p - 1), -(p + 1)}) values.push_back(std::trunc(v));
  for (double v : values) EXPECT_EQ(vars::FormatNumber(v).str(), by_picture(v)) << std::to_string(v);
}

struct PictureCase {
  std::string picture;
  double value;
  std::string text;
};

class Picture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Picture, Writes) {
  const PictureCase& c = GetParam();
  EXPECT_EQ(vars::FormatNumberPicture(c.picture, c.value).str(), c.text) << c.picture << " " << c.value;
}

// Rounding follows the decimal digits, not the stored binary value: 2.675 is held slightly below
// itself and still gives "2.68". Where "*" and "@" are mixed, the later one sets the fill. A minus
// without a sign position needs a blank to stand in, so "####" shows "  -5", "**##" drops the
// sign, and "###" overflows for -123. The last separator is the point: "#.###,##" has a decimal
// comma, and "*,***" writes 5 with three decimals as "5,000". A lone "-" between words is a sign
// position too.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Picture,
    ::testing::Values(
        // Leading zeros and the overflow form.
        PictureCase{"@@", 5, "05"}, PictureCase{"@@", 123, "**"}, PictureCase{"@@@", 7, "007"},
        PictureCase{"@@@", 255, "255"}, PictureCase{"@@", -5, "05"},
        // Rounding of the decimal value, never truncation.
        PictureCase{"#.##", 2.675, "2.68"}, PictureCase{"#.##", 0.125, "0.13"},
        PictureCase{"#.##", 1.005, "1.01"}, PictureCase{"##", 2.5, " 3"}, PictureCase{"##", 99.5, "**"},
        PictureCase{"###.#", 9.96, " 10.0"}, PictureCase{"#.###", 0.0005, "0.001"},
        PictureCase{"###", 0.4, "  0"}, PictureCase{".##", 0.5, ".50"},
        // Fill characters.
        PictureCase{"**###", 42, "***42"}, PictureCase{"@@##.#", 3.25, "0003.3"},
        PictureCase{"*@##", 1, "0001"}, PictureCase{"@*##", 1, "***1"},
        // Sign positions and the floating minus.
        PictureCase{"+###", 5, "+  5"}, PictureCase{"+###", -5, "-  5"}, PictureCase{"###-", 5, "  5 "},
        PictureCase{"###-", -5, "  5-"}, PictureCase{"####", -5, "  -5"}, PictureCase{"###", -123, "***"},
        PictureCase{"**##", -5, "***5"}, PictureCase{"+##", -123, "-**"},
        // The dollar sign in front of the first digit.
        PictureCase{"$###.##", 12.5, " $12.50"}, PictureCase{"$$$$", -12, "-$12"},
        PictureCase{"$$$$$", -12, " -$12"}, PictureCase{"$##", 123, "***"},
        PictureCase{"$**,***.##", 123, "***$123.00"}, PictureCase{"@$##", 7, "0007"},
        // Separators among the fill and between digits; "," as the point.
        PictureCase{"#,###.##", 1234.5, "1,234.50"}, PictureCase{"#,###.##", 123, "  123.00"},
        PictureCase{"#,###.##", -123, " -123.00"}, PictureCase{"*,***", 5, "5,000"},
        PictureCase{"#.###,##", 1234.5, "1.234,50"}, PictureCase{"*,###.##", 12, "***12.00"},
        // Words around the field are copied.
        PictureCase{"Total: ###.## EUR", 3.5, "Total:   3.50 EUR"}, PictureCase{"no field", 3, "no field"},
        PictureCase{"", 3, ""}, PictureCase{"a-b", 3, "a b"}, PictureCase{"a-b", -3, "a-b"},
        // Whole numbers in a field of "#" alone, at the edges of their digits.
        PictureCase{"#######", 1, "      1"}, PictureCase{"#", 7, "7"}, PictureCase{"#", -5, "*"},
        PictureCase{"##", -5, "-5"}, PictureCase{"###", 0, "  0"}, PictureCase{"###", -0.0, "  0"},
        PictureCase{"#####", 123456, "*****"}, PictureCase{"(####)", -12, "( -12)"},
        PictureCase{"################", 999999999999999, " 999999999999999"},
        PictureCase{"################", -99999999999999, " -99999999999999"},
        PictureCase{"################", -999999999999999, "-999999999999999"},
        PictureCase{"###############", -999999999999999, "***************"},
        PictureCase{"#################", 1e15, " 1000000000000000"},
        PictureCase{"#################", -1e15, "-1000000000000000"}),
    unit::NameBy(&PictureCase::picture));

TEST(Numbers, PictureOfManyPositionsAndHugeValues) {
  std::string wide(255, '#');
  // 1e200 has 201 digits, which leaves 54 blanks in 255 positions. The digits after the 1 must be
  // zeros, though the double's exact value differs from that. 1e300 needs 301 positions and
  // overflows.
  EXPECT_EQ(vars::FormatNumberPicture(wide, 1e200).str(), std::string(54, ' ') + "1" + std::string(200, '0'));
  EXPECT_EQ(vars::FormatNumberPicture(wide, 1e300).str(), std::string(255, '*'));
  std::string places = "#." + std::string(253, '#');
  EXPECT_EQ(vars::FormatNumberPicture(places, 0.5).str(), "0.5" + std::string(252, '0'));
  // Only the length is checked here: the value is far smaller than the 253 decimals can show.
  EXPECT_EQ(vars::FormatNumberPicture(places, 1e-300).size(), 255u);
  EXPECT_EQ(vars::FormatNumberPicture("###.##", -std::numeric_limits<double>::infinity()).str(), "***.**");
}

// An empty value means the text must be refused. It never equals a number, so a parser that
// returned 0 for bad text would fail the row.
struct IntegerCase {
  std::string text;
  std::optional<std::int32_t> value;
};

class PlainInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(PlainInteger, Reads) {
  EXPECT_EQ(vars::ParsePlainInteger(GetParam().text), GetParam().value) << GetParam().text;
}

// Blanks may surround the number, but a tab may not, nor may a blank follow the sign. "$" starts
// hexadecimal digits in either case and takes no sign. Values past 31 bits are refused, not
// wrapped: "$80000000" doesn't turn into the lowest negative number, although "-2147483648" is
// accepted. Expressions such as "2+3" are not computed.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PlainInteger,
    ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"  -17  ", -17}, IntegerCase{"+8", 8},
                      IntegerCase{"$1F", 31}, IntegerCase{"$ff", 255}, IntegerCase{"$7FFFFFFF", 2147483647},
                      IntegerCase{"$80000000", std::nullopt}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"$FFFFFFFF", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"   ", std::nullopt}, IntegerCase{"-", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"2+3", std::nullopt},
                      IntegerCase{"1.0", std::nullopt}, IntegerCase{"- 5", std::nullopt},
                      IntegerCase{"-$5", std::nullopt}, IntegerCase{"99999999999999999999", std::nullopt},
                      IntegerCase{"\t5", std::nullopt}),
    unit::NameBy(&IntegerCase::text));

// Counts of bytes read in the same forms, up to 2^53 either way.
TEST(Numbers, ByteCountsPass2To31) {
  // The limit is 2^53 = 9007199254740992 itself; one more is refused on either side. "$FFFFFFFF",
  // which ParsePlainInteger refuses, is 4294967295 here.
  const struct {
    std::string text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"3000000000", 3000000000LL},
      {" 9007199254740992 ", 9007199254740992LL},
      {"-9007199254740992", -9007199254740992LL},
      {"9007199254740993", std::nullopt},
      {"-9007199254740993", std::nullopt},
      {"$FFFFFFFF", 4294967295LL},
      {"99999999999999999999", std::nullopt},
      {"3e9", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(vars::ParseByteCount(c.text), c.value) << c.text;
}

}  // namespace

namespace {

TEST(Numbers, PictureLongerThanAText) {
  // The picture has 300 characters, and the cut to 255 must come before the number is placed. That
  // leaves 55 of the 100 positions, so the 7 stands last after 54 blanks. Cutting the finished
  // text instead would lose the 7.
  std::string picture = std::string(200, 'x') + std::string(100, '#');
  vars::Text t = vars::FormatNumberPicture(picture, 7);
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.str(), std::string(200, 'x') + std::string(54, ' ') + "7");
}

}  // namespace
