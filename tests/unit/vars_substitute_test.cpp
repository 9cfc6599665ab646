/*
 * Checks how a text is expanded: "%" references to variables, "~" character codes, "@" function
 * calls, quotes and doubled backslashes. Both tables run through one fixture, which refills the
 * global variable store before each row, so no row depends on another. The two plain tests don't
 * use the fixture and fill the store themselves; they check length limits, deep nesting and long
 * runs of special characters.
 */
#include "vars/substitute.h"

#include <gtest/gtest.h>

#include <string>

#include "row_name.h"
#include "vars/store.h"

namespace {

// The variables every case sees.
void SetUpStore() {
  // The store is global and a variable can't change its kind, so it must be started anew first: a
  // text N left by another test would make SetNumber fail.
  vars::Init();
  vars::SetText("NAME", "Bob");
  // The value ends in "%" so that "%PCT%NAME" shows that it isn't joined to the text after it and
  // scanned again.
  vars::SetText("PCT", "50%");
  // The literal holds two backslashes in a row; the reference row expects them to come out as one.
  vars::SetText("PATH", "C:\\\\DIR");
  vars::SetText("EMPTY", "");
  vars::SetNumber("N", 2.5);
  vars::SetNumber("K", 42);
  vars::SetNumber("NEG", -3);
  vars::SetText("D", "09/16/94");
  // The comma must not split an argument: "@POS(%LIST,b)" finds b at position 3 of "a,b".
  vars::SetText("LIST", "a,b");
}

struct SubstCase {
  std::string in;
  std::string out;
};

class Substitution : public ::testing::TestWithParam<SubstCase> {
 protected:
  void SetUp() override { SetUpStore(); }
};

TEST_P(Substitution, Yields) {
  EXPECT_EQ(vars::Substitute(GetParam().in).str(), GetParam().out) << GetParam().in;
}

// Justification pads but never cuts, so L2 leaves "Bob" whole; C8 has five blanks to share and
// puts the odd one on the right. A width of 300 or -4 is dropped without padding, while an unknown
// form such as (X8) stays as text. A code takes at most three digits, so "~0651" is "A" and then
// "1", and it wraps at 256: 321 - 256 = 65. Doubled backslashes stay doubled in a text with
// nothing to replace.
INSTANTIATE_TEST_SUITE_P(
    References, Substitution,
    ::testing::Values(SubstCase{"Hello %NAME!", "Hello Bob!"}, SubstCase{"%name", "Bob"},
                      SubstCase{"%NAME_x", "Bob_x"}, SubstCase{"%NAME.txt", "Bob.txt"},
                      SubstCase{"[%MISSING]", "[]"}, SubstCase{"100%%", "100%"},
                      SubstCase{"100% sure", "100% sure"}, SubstCase{"50%", "50%"}, SubstCase{"%", "%"},
                      SubstCase{"%PCT%NAME", "50%Bob"}, SubstCase{"%N", "2.5"}, SubstCase{"%K%", "42%"},
                      SubstCase{"%NEG", "-3"}, SubstCase{"%MISSING", ""}, SubstCase{"%N%", "2.5%"},
                      // Justification of texts.
                      SubstCase{"[%NAME(R8)]", "[     Bob]"}, SubstCase{"[%NAME(l8)]", "[Bob     ]"},
                      SubstCase{"[%NAME(C8)]", "[  Bob   ]"}, SubstCase{"[%NAME(L2)]", "[Bob]"},
                      SubstCase{"[%NAME(R 6 )]", "[   Bob]"}, SubstCase{"[%NAME(R300)]", "[Bob]"},
                      SubstCase{"[%NAME(R-4)]", "[Bob]"}, SubstCase{"[%NAME(X8)]", "[Bob(X8)]"},
                      SubstCase{"[%NAME(R8x)]", "[Bob(R8x)]"}, SubstCase{"%NAME(R5", "  Bob"},
                      SubstCase{"%NAME(", "Bob("}, SubstCase{"[%EMPTY(C3)]", "[   ]"},
                      // Number pictures, with and without the closing parenthesis.
                      SubstCase{"%K(@@@@)", "0042"}, SubstCase{"%N(##.##)x", " 2.50x"},
                      SubstCase{"%K(###", " 42"}, SubstCase{"%K(Total ###)", "Total  42"},
                      // Character codes.
                      SubstCase{"~65~66", "AB"}, SubstCase{"~~65", "~65"}, SubstCase{"~0651", "A1"},
                      SubstCase{"~", "~"}, SubstCase{"a~b", "a~b"}, SubstCase{"~321", "A"},
                      SubstCase{std::string("~0"), std::string(1, '\0')},
                      // Values are not scanned again.
                      SubstCase{"%PCT", "50%"},
                      // Quotes and backslashes.
                      SubstCase{"\"%NAME\"", "Bob"}, SubstCase{"\"abc", "\"abc"}, SubstCase{"\"", ""},
                      SubstCase{"'%NAME'", "'Bob'"}, SubstCase{"a\\\\b", "a\\\\b"},
                      SubstCase{"a\\\\b%NAME", "a\\bBob"}, SubstCase{"%PATH", "C:\\DIR"},
                      // Built-in names need their exact case.
                      SubstCase{"{DATE}", "{DATE}"}, SubstCase{"{x}", "{x}"}, SubstCase{"{date", "{date"}),
    unit::NameBy(&SubstCase::in));

// Positions count from 1. A start of 0 or less is taken as 1 by @CPY, while @DEL with 0 removes
// nothing. @CPY computes its numbers and cuts fractions, so "1+1,1.9" copies one character from
// position 2; @PAD doesn't compute "2+3" and leaves the text alone. Day 0 is 01/01/1901, which
// makes 12/31/1900 day -1. Times wrap at a day's 86400 seconds: 86465 gives 0:01:05 and -1 gives
// 23:59:59. A call that never closes is copied as it stands.
INSTANTIATE_TEST_SUITE_P(
    Functions, Substitution,
    ::testing::Values(
        SubstCase{"@CPY(Hello,2,3)", "ell"}, SubstCase{"@cpy(Hello,0,3)", "Hel"},
        SubstCase{"@CPY(Hello,2,-1)", ""}, SubstCase{"@CPY(Hello,9,2)", ""},
        SubstCase{"@CPY(Hello,4,99)", "lo"}, SubstCase{"@CPY(Hello,1+1,1.9)", "e"},
        SubstCase{"@CPY(Hello,-70000,2)", "He"}, SubstCase{"@CPY(Hello,2,1E9)", "ello"},
        SubstCase{"@DEL(Hello,2,3)", "Ho"}, SubstCase{"@DEL(Hello,0,3)", "Hello"},
        SubstCase{"@DEL(Hello,6,1)", "Hello"}, SubstCase{"@DEL(Hello,4,99)", "Hel"},
        SubstCase{"@DEL(Hello,2,0)", "Hello"}, SubstCase{"@INS(Hello,XY,3)", "HeXYllo"},
        SubstCase{"@INS(Hello,XY,0)", "XYHello"}, SubstCase{"@INS(Hello,XY,99)", "HelloXY"},
        SubstCase{"@LEN()", "000"}, SubstCase{"@LEN(%NAME)", "003"}, SubstCase{"@POS(Hello,l)", "003"},
        SubstCase{"@POS(Hello,)", "000"}, SubstCase{"@POS(Hello,z)", "000"},
        SubstCase{"[@PAD(ab,5,R)]", "[   ab]"}, SubstCase{"[@PAD(ab,5)]", "[ab   ]"},
        SubstCase{"[@PAD(ab,5,center)]", "[ ab  ]"}, SubstCase{"[@PAD(ab,2+3,R)]", "[ab]"},
        SubstCase{"[@PAD(abcdef,3)]", "[abcdef]"}, SubstCase{"[@TRIM(  ab  )]", "[ab]"},
        SubstCase{"[@TRIM(xxabxx,x,L)]", "[abxx]"}, SubstCase{"[@TRIM(xyabyx,xy,r)]", "[xyab]"},
        SubstCase{"[@TRIM( ab ,,Q)]", "[ ab ]"}, SubstCase{"@DAY(09/16/94)", "Fri"},
        SubstCase{"@DAY(01/01/00)", "Sat"}, SubstCase{"@DAY(%D)", "Fri"}, SubstCase{"[@DAY(hello)]", "[]"},
        SubstCase{"@DATE(01/01/01)", "0"}, SubstCase{"@DATE(12/31/1900)", "-1"},
        SubstCase{"@DATE(nonsense)", "0"}, SubstCase{"@DTST(365)", "01/01/02"},
        SubstCase{"@DTST(1.9)", "01/02/01"}, SubstCase{"@TIME(0:01:05)", "65"},
        SubstCase{"@TIME(0:01:05 pm)", "43265"}, SubstCase{"@TIME(x)", "0"}, SubstCase{"@TMST(65)", "0:01:05"},
        SubstCase{"@TMST(86465)", "0:01:05"}, SubstCase{"@TMST(-1)", "23:59:59"},
        SubstCase{"@TMST(49530)", "13:45:30"}, SubstCase{"@TMST(1E10)", "17:46:40"},
        SubstCase{"@MATH(1+2*3)", "7"}, SubstCase{"@MATH(10/4)(##.##)", " 2.50"},
        SubstCase{"@MATH(%K/2)", "21"}, SubstCase{"@MATH(1/3)(@.@@", "0.33"},
        SubstCase{"@LEN(ab)(x)", "002(x)"}, SubstCase{"@DATE(12/25/94)(@@@@@@)", "034326"},
        // Nesting, quotes and extra arguments.
        SubstCase{"[@PAD(@LEN(abc),5,R)]", "[  003]"}, SubstCase{"@LEN(@CPY(@INS(ab,cd,2),1,3))", "003"},
        SubstCase{"@CPY(\"a,b\",1,3)", "a,b"}, SubstCase{"@CPY('a,b',2,2)", ",b"},
        SubstCase{"@CPY(it''s,1,4)", "it's"}, SubstCase{"@CPY(\"it's\",1,4)", "it's"},
        SubstCase{"@LEN(f(a,b))", "003"}, SubstCase{"@LEN(\"f(a,b)\")", "006"},
        SubstCase{"@LEN(\"(\")x)", "003"}, SubstCase{"@CPY(abc,1,2,zzz,www)", "ab"},
        SubstCase{"@LEN(~65~~)", "002"}, SubstCase{"@POS(%LIST,b)", "003"},
        // Not a call: blanks, unknown names, a call that never closes.
        SubstCase{"@ LEN(x)", "@ LEN(x)"}, SubstCase{"@FOO(x)", "@FOO(x)"}, SubstCase{"a@b", "a@b"},
        SubstCase{"@", "@"}, SubstCase{"x @LEN(abc", "x @LEN(abc"},
        SubstCase{"@PAD(@LEN(ab),5", "@PAD(@LEN(ab),5"}, SubstCase{"@LEN(\"a)", "001"},
        SubstCase{"@LEN(\"(a)", "@LEN(\"(a)"}, SubstCase{"@LEN(%NAME", "@LEN(%NAME"},
        SubstCase{"@LEN(a)@LEN(bc)", "001002"},
        // Three digits up to the longest text.
        SubstCase{"@LEN(" + std::string(120, 'x') + ")", "120"},
        SubstCase{"@POS(" + std::string(104, 'x') + "yz,yz)", "105"}),
    unit::NameBy(&SubstCase::in));

TEST(Substitution, LengthLimits) {
  SetUpStore();
  std::string long_text(255, 'x');
  // The source text is cut to 254 characters, one fewer than a result may hold.
  EXPECT_EQ(vars::Substitute(long_text).size(), 254u);
  // Values that would grow the text past 255 characters are cut.
  vars::SetText("BIG", std::string(200, 'b'));
  EXPECT_EQ(vars::Substitute("%BIG%BIG").size(), 255u);
  // Reaches the limit through a function: 200 characters put into another 200 must also end at
  // 255.
  EXPECT_EQ(vars::Substitute("@INS(%BIG,%BIG,1)").size(), 255u);
}

TEST(Substitution, HostileTextsStayInside) {
  SetUpStore();
  std::string deep;
  while (deep.size() + 5 <= 250) deep += "@LEN(";
  // The loop makes 50 open calls in 250 characters, which stays below the source limit, so the
  // text must come back whole.
  EXPECT_EQ(vars::Substitute(deep).str(), deep);
  std::string closed = "@LEN(@LEN(@LEN(@LEN(@LEN(@LEN(@LEN(@LEN(@LEN(@LEN(x))))))))))";
  // The innermost call yields "001", three characters long, so each call around it yields "003".
  EXPECT_EQ(vars::Substitute(closed).str(), "003");
  // Each text is 254 characters long, the most that is read, and made mostly of one character with
  // a special meaning. Only the length of the result is checked.
  for (const std::string& s :
       {std::string(254, '%'), std::string(254, '~'), std::string(254, '@'), std::string(254, '('),
        std::string("@CPY(") + std::string(249, ','), std::string("%K(") + std::string(251, '#'),
        std::string("@MATH(1)(") + std::string(245, '@')}) {
    vars::Text t = vars::Substitute(s);
    EXPECT_LE(t.size(), 255u);
  }
  // Each pair of "%" becomes one, so 254 give 127.
  EXPECT_EQ(vars::Substitute(std::string(254, '%')).str(), std::string(127, '%'));
}

}  // namespace
