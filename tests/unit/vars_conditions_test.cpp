#include "vars/conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/args.h"
#include "vars/store.h"

namespace {

struct ConditionCase {
  std::string condition;
  vars::CaseMode mode;
  int result;
};

constexpr auto kIgnore = vars::CaseMode::IgnoreCase;
constexpr auto kAsIs = vars::CaseMode::AsWritten;

class Condition : public ::testing::TestWithParam<ConditionCase> {
 protected:
  void SetUp() override {
    vars::Init();
    vars::SetNumber("X", 1);
    vars::SetText("NAME", "Bob");
    vars::SetText("OP", "GT");
  }
};

TEST_P(Condition, Holds) {
  const ConditionCase& c = GetParam();
  EXPECT_EQ(vars::EvaluateCondition(c.condition, c.mode), c.result) << c.condition;
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, Condition,
    ::testing::Values(
        // Numeric when both operands are numbers.
        ConditionCase{"(1.0 EQ 1)", kIgnore, 1}, ConditionCase{"(01 = 1)", kIgnore, 1},
        ConditionCase{"(%X == 1)", kIgnore, 1}, ConditionCase{"(2 GT 10)", kIgnore, 0},
        ConditionCase{"(2+2 EQ 4)", kIgnore, 1}, ConditionCase{"(10 LT 9X)", kIgnore, 1},
        ConditionCase{"(10 LT 9)", kIgnore, 0}, ConditionCase{"(09/16/94 EQ 34592)", kIgnore, 0},
        // Every comparison word.
        ConditionCase{"(a NE b)", kIgnore, 1}, ConditionCase{"(a <> a)", kIgnore, 0}, ConditionCase{"(a != b)", kIgnore, 1},
        ConditionCase{"(abc < abd)", kIgnore, 1}, ConditionCase{"(ab LT abc)", kIgnore, 1},
        ConditionCase{"(b > a)", kIgnore, 1}, ConditionCase{"(a GE a)", kIgnore, 1}, ConditionCase{"(a >= b)", kIgnore, 0},
        ConditionCase{"(a LE a)", kIgnore, 1}, ConditionCase{"(b <= a)", kIgnore, 0},
        ConditionCase{"(\x82 GT z)", kAsIs, 1}, ConditionCase{"(5 %OP 3)", kIgnore, 1},
        ConditionCase{"(5 gt 3)", kIgnore, 1},
        // Case modes.
        ConditionCase{"(a EQ A)", kIgnore, 1}, ConditionCase{"(a EQ A)", kAsIs, 0},
        ConditionCase{"(%NAME EQ BOB)", kIgnore, 1}, ConditionCase{"(\x81 EQ \x9A)", kIgnore, 1},
        // IN, LIKE and NOTLIKE.
        ConditionCase{"(B IN A,B,C)", kIgnore, 1}, ConditionCase{"(, IN A,B,C)", kIgnore, 1},
        ConditionCase{"(D IN A,B,C)", kIgnore, 0}, ConditionCase{"('' IN ABC)", kIgnore, 0},
        ConditionCase{"(1 IN 10)", kIgnore, 1},
        // Operands are substituted, so a template's "~" is written "~~".
        ConditionCase{"(Bob LIKE ^~~~~)", kAsIs, 1}, ConditionCase{"(Bob LK ^~~~~)", kAsIs, 1},
        ConditionCase{"(Bob LIKE ^~~~~)", kIgnore, 0}, ConditionCase{"(Bob NOTLIKE ^~~~~)", kIgnore, 1},
        ConditionCase{"(Bob NL ^~~~~)", kAsIs, 0}, ConditionCase{"(Bob LIKE ^~~)", kAsIs, 0}, ConditionCase{"(%NAME LIKE B*)", kIgnore, 1},
        // AND, OR and nesting.
        ConditionCase{"((1 EQ 1) AND (2 EQ 2))", kIgnore, 1}, ConditionCase{"((1 EQ 1) AND (2 EQ 3))", kIgnore, 0},
        ConditionCase{"((1 EQ 2) OR (2 EQ 2))", kIgnore, 1}, ConditionCase{"((1 EQ 2) or (2 EQ 3))", kIgnore, 0},
        ConditionCase{"((1 EQ 2) AND (x BOGUS y))", kIgnore, 0}, ConditionCase{"((1 EQ 1) OR (x BOGUS y))", kIgnore, 1},
        ConditionCase{"((1 EQ 1) OR junk)", kIgnore, 1},
        ConditionCase{"(((1 EQ 2) OR (a EQ a)) AND ((b IN abc) AND (c LIKE ?)))", kIgnore, 1},
        // Extra words are ignored.
        ConditionCase{"(1 EQ 1 junk more)", kIgnore, 1}, ConditionCase{"(1 EQ 2 EQ 2)", kIgnore, 0},
        // Missing operands are empty texts.
        ConditionCase{"(a EQ)", kIgnore, 0}, ConditionCase{"('' EQ '')", kIgnore, 1}));

TEST(Conditions, WordsFollowTheDelimiter) {
  vars::Init();
  engine::SetDelimiter(',');
  EXPECT_EQ(vars::EvaluateCondition("(a b,EQ,a b)", kIgnore), 1);
  EXPECT_EQ(vars::EvaluateCondition("(x,IN,'a,x')", kIgnore), 1);
  engine::ResetDelimiter();
}

}  // namespace
