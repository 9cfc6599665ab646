/*
 * Checks conditions such as "(%N EQ 5)" along two roads: EvaluateCondition, which works from the
 * text, and CompileCondition with EvaluateCompiled, which may decline by returning false or a
 * negative answer. The general road is first pinned to fixed results, then serves as the reference
 * for the compiled one over a grid of conditions and values. The remaining tests cover which forms
 * are refused, how a compiled reference follows changes in the variable store, and the delimiter
 * it was compiled for. Variables and the delimiter are shared state, so tests that need them call
 * vars::Init first and put the delimiter back afterwards.
 */
#include "vars/conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lang/line.h"
#include "row_name.h"
#include "vars/store.h"

namespace {

// One condition with the case mode it is evaluated in and its answer, 1 for true and 0 for false.
struct ConditionCase {
  std::string condition;
  vars::CaseMode mode;
  int result;
};

constexpr auto kIgnore = vars::CaseMode::IgnoreCase;
constexpr auto kAsIs = vars::CaseMode::AsWritten;

class Condition : public ::testing::TestWithParam<ConditionCase> {
 protected:
  // Gives each case a fresh store with the three variables that the table refers to. OP holds a
  // comparison word, so "(5 %OP 3)" shows that the operator too may come from a variable.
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
  // A condition the compiled road takes answers the same there.
  vars::CompiledCondition compiled;
  if (vars::CompileCondition(c.condition, ' ', compiled)) {
    const int fast = vars::EvaluateCompiled(compiled, ' ');
    // A negative answer means the compiled road hands over, which is allowed here; only an answer
    // it does give has to match.
    if (fast >= 0) {
      EXPECT_EQ(fast, c.result) << c.condition;
    }
  }
}

// Whether both operands are numbers decides the comparison: "(10 LT 9)" is false as numbers, but
// "(10 LT 9X)" compares texts, where '1' sorts before '9', and is true. Substitution halves the
// tildes, so "^~~~~" arrives as "^~~" and fits the three letters of Bob, while "^~~" arrives as
// "^~" and is too short. In "(1 EQ 2 EQ 2)" only the first three words count, hence 0. The BOGUS
// rows show that a malformed second part doesn't change a result the first part has settled.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Condition,
    ::testing::Values(
        // Numeric when both operands are numbers.
        ConditionCase{"(1.0 EQ 1)", kIgnore, 1}, ConditionCase{"(01 = 1)", kIgnore, 1},
        ConditionCase{"(%X == 1)", kIgnore, 1}, ConditionCase{"(2 GT 10)", kIgnore, 0},
        ConditionCase{"(2+2 EQ 4)", kIgnore, 1}, ConditionCase{"(10 LT 9X)", kIgnore, 1},
        ConditionCase{"(10 LT 9)", kIgnore, 0}, ConditionCase{"(09/16/94 EQ 34592)", kIgnore, 0},
        // Every comparison word.
        ConditionCase{"(a NE b)", kIgnore, 1}, ConditionCase{"(a <> a)", kIgnore, 0},
        ConditionCase{"(a != b)", kIgnore, 1}, ConditionCase{"(abc < abd)", kIgnore, 1},
        ConditionCase{"(ab LT abc)", kIgnore, 1}, ConditionCase{"(b > a)", kIgnore, 1},
        ConditionCase{"(a GE a)", kIgnore, 1}, ConditionCase{"(a >= b)", kIgnore, 0},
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
        ConditionCase{"(Bob NL ^~~~~)", kAsIs, 0}, ConditionCase{"(Bob LIKE ^~~)", kAsIs, 0},
        ConditionCase{"(%NAME LIKE B*)", kIgnore, 1},
        // AND, OR and nesting.
        ConditionCase{"((1 EQ 1) AND (2 EQ 2))", kIgnore, 1},
        ConditionCase{"((1 EQ 1) AND (2 EQ 3))", kIgnore, 0},
        ConditionCase{"((1 EQ 2) OR (2 EQ 2))", kIgnore, 1},
        ConditionCase{"((1 EQ 2) or (2 EQ 3))", kIgnore, 0},
        ConditionCase{"((1 EQ 2) AND (x BOGUS y))", kIgnore, 0},
        ConditionCase{"((1 EQ 1) OR (x BOGUS y))", kIgnore, 1}, ConditionCase{"((1 EQ 1) OR junk)", kIgnore, 1},
        ConditionCase{"(((1 EQ 2) OR (a EQ a)) AND ((b IN abc) AND (c LIKE ?)))", kIgnore, 1},
        // Extra words are ignored.
        ConditionCase{"(1 EQ 1 junk more)", kIgnore, 1}, ConditionCase{"(1 EQ 2 EQ 2)", kIgnore, 0},
        // Missing operands are empty texts.
        ConditionCase{"(a EQ)", kIgnore, 0}, ConditionCase{"('' EQ '')", kIgnore, 1}),
    unit::NameBy(&ConditionCase::condition));

TEST(Conditions, WordsFollowTheDelimiter) {
  vars::Init();
  // With a comma as delimiter, blanks belong to the operands, so "a b" is one word. In the second
  // condition the quotes keep 'a,x' together although it contains the delimiter.
  lang::SetDelimiter(',');
  EXPECT_EQ(vars::EvaluateCondition("(a b,EQ,a b)", kIgnore), 1);
  EXPECT_EQ(vars::EvaluateCondition("(x,IN,'a,x')", kIgnore), 1);
  // The delimiter outlives this test; left as a comma it would change how conditions in later
  // tests split into words.
  lang::ResetDelimiter();
}

// The compiled road against the general one, for every condition below and
// every value of N: wherever the compiled road answers, it answers what
// EvaluateCondition does, in both case modes; and it answers exactly where
// N is a number the default form writes as its whole digits.
using Value = std::variant<std::monostate, double, std::string>;  // missing, number, text

// Predicts when the compiled road must answer for N. The bounds admit whole numbers of at most 15
// characters, sign included: 999999999999999 has 15 digits, and -99999999999999 has 14 and a
// minus. Thus 1e15 and -1e14 are both out, as are infinity and fractions such as 0.5. A text is
// out even when it reads "5".
bool FastFor(const Value& v) {
  if (!std::holds_alternative<double>(v)) return false;
  const double x = std::get<double>(v);
  return x > -1e14 && x < 1e15 && x == std::trunc(x);
}

TEST(CompiledConditions, AgreeWithTheGeneralRoad) {
  // The constants sit on both sides of the 32-bit limit, at 2147483647 and 2147483648, and run up
  // to 15 digits. "(0 EQ 0)" has no reference at all, so it must be answered whatever N is.
  const std::vector<std::string> conditions = {
      "(%N EQ 1000000)",    "(%N EQ 0)",
      "(%N NE 2147483648)", "(%N LT 2147483648)",
      "(%N GT 2147483647)", "(%N GE 900719925474099)",
      "(%N EQ \"5\")",      "(%N LE 999999999999999)",
      "(%N = 5)",           "(%N == 00005)",
      "(%N <> 5)",          "(%N != 0)",
      "(%N < 1)",           "(%N > 1)",
      "(%N >= 0)",          "(%N <= 0)",
      "(5 GT %N)",          "(%N eq %M)",
      "(%N LT %M)",         "(%n EQ 34592)",
      "(%N EQ 1 junk)",     "(0 EQ 0)",
  };
  // The values pair up around the limits in FastFor: 999999999999999 is in and 1e15 out,
  // -99999999999999 is in and -1e14 out. As a double, 9007199254740993 rounds to 9007199254740992,
  // so those two rows hold the same number. The empty Value leaves N undefined.
  const std::vector<Value> values = {
      Value{},
      0.0,
      -0.0,
      1.0,
      -1.0,
      5.0,
      34592.0,
      1000000.0,
      2147483647.0,
      2147483648.0,
      -2147483648.0,
      9007199254740992.0,
      9007199254740993.0,
      999999999999999.0,
      1e15,
      -99999999999999.0,
      -1e14,
      0.5,
      2.5,
      -2.5,
      1e-300,
      std::numeric_limits<double>::infinity(),
      Value{"5"},
      Value{"1000000"},
      Value{"09/16/94"},
      Value{"abc"},
      Value{""},
      Value{"-0"},
  };
  for (const std::string& condition : conditions) {
    // Compiled once and then used for the whole list of values, so its references must find N and
    // M again after each vars::Init below.
    vars::CompiledCondition compiled;
    ASSERT_TRUE(vars::CompileCondition(condition, ' ', compiled)) << condition;
    for (const Value& n : values) {
      // Clears the N of the preceding round; without this the "missing" value would still see an
      // old variable.
      vars::Init();
      // M equals one of the values of N, so "(%N EQ %M)" and "(%N LT %M)" are tried below, at and
      // above the point where they change.
      vars::SetNumber("M", 2147483648.0);
      if (const double* x = std::get_if<double>(&n)) vars::SetNumber("N", *x);
      if (const std::string* t = std::get_if<std::string>(&n)) vars::SetText("N", *t);
      // std::to_string writes six decimals, so a tiny value such as 1e-300 appears in a failure
      // message as 0.000000.
      const std::string what = condition + " with N " +
                               (std::get_if<double>(&n)        ? std::to_string(std::get<double>(n))
                                : std::get_if<std::string>(&n) ? std::get<std::string>(n)
                                                               : "missing");
      const int fast = vars::EvaluateCompiled(compiled, ' ');
      const bool uses_n =
          condition.find("%N") != std::string::npos || condition.find("%n") != std::string::npos;
      // Tests both directions: declining a number that FastFor accepts fails just as answering for
      // one that it rejects does.
      EXPECT_EQ(fast >= 0, !uses_n || FastFor(n)) << what;
      // A compiled answer is computed without a case mode, so it has to hold under both.
      for (vars::CaseMode mode : {kIgnore, kAsIs}) {
        if (fast >= 0) {
          EXPECT_EQ(fast, vars::EvaluateCondition(condition, mode)) << what;
        }
      }
    }
  }
}

// Forms the compiled road leaves to the general one.
TEST(CompiledConditions, OnlyPlainNumbersAndReferencesCompile) {
  // Many rows are one step away from a form that compiles. 1234567890123456 has 16 digits, while
  // the 15 digits of 999999999999999 are accepted in the test above; "(%N EQ)" has a meaning on
  // the general road, where a missing operand is an empty text, but is refused here.
  for (const char* condition : {"(%N EQ 1.5)",
                                "(%N EQ -5)",
                                "(%N EQ 1234567890123456)",
                                "(%N EQ 09/16/94)",
                                "(%N EQ 1E3)",
                                "(%N IN 5)",
                                "(%N LIKE 5)",
                                "(%N EQ ~49)",
                                "(%N(5) EQ 5)",
                                "(%N(R5) EQ 5)",
                                "(%N %OP 5)",
                                "(%N EQ @ABS(5))",
                                "(%N EQ {X})",
                                "(%N EQ $P)",
                                "((%N EQ 1) OR (1 EQ 1))",
                                "(%N EQ)",
                                "(%N)",
                                "()",
                                "(",
                                "(%% EQ 5)",
                                "(% EQ 5)",
                                "(%N- EQ 5)"}) {
    vars::CompiledCondition compiled;
    EXPECT_FALSE(vars::CompileCondition(condition, ' ', compiled)) << condition;
  }
}

// A reference is bound to its variable's place in the store; every removal
// drops the binding, and a variable made again of the other kind is read
// as it is now.
TEST(CompiledConditions, BindingsFollowTheStore) {
  // The order of creation matters: A, then B, then N puts two variables in front of N, in
  // different groups. Removing B and later clearing SUB.SCR can then each shift N while N itself
  // stays untouched.
  vars::Init();
  vars::SetCurrentGroup("SUB.SCR");
  vars::SetNumber("A", 1);
  vars::SetCurrentGroup("TEST.SCR");
  vars::SetNumber("B", 2);
  vars::SetNumber("N", 5);
  vars::CompiledCondition compiled;
  // Compiled a single time, before the steps, so the later answers show how an existing binding
  // copes with a changed store.
  ASSERT_TRUE(vars::CompileCondition("(%N EQ 5)", ' ', compiled));
  // The changes add up: each step works on the store that the one before it left. The change is a
  // plain function pointer, so its lambda can't capture anything.
  struct Step {
    void (*change)();
    int expected;  // the compiled road's answer, -1 where it hands over
  };
  // N starts behind A and B, moves down when B goes and again when A goes with its group. A stale
  // place would show after ClearAll, when B is made before N: B holds 1 and N holds 5, so reading
  // the wrong one would give 0 instead of 1. The step that stores the text "5" expects -1, because
  // the compiled road reads numbers only.
  const std::vector<Step> steps = {
      {[] {}, 1},
      {[] { vars::SetNumber("N", 6); }, 0},
      {[] { vars::Remove("B"); }, 0},  // N moves one place down
      {[] { vars::SetNumber("N", 5); }, 1},
      {[] { vars::ClearGroup("SUB.SCR"); }, 1},  // and again
      {[] { vars::SetNumber("Z", 5); }, 1},      // an append moves nothing
      {[] { vars::Remove("N"); }, -1},
      {[] { vars::SetText("N", "5"); }, -1},
      {[] { vars::ClearAll(); }, -1},
      {[] {
         vars::SetNumber("B", 1);
         vars::SetNumber("N", 5);
       },
       1},
      {[] {
         vars::ClearGroup("ALL");
         vars::SetNumber("N", 4);
       },
       0},
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    steps[k].change();
    const int fast = vars::EvaluateCompiled(compiled, ' ');
    EXPECT_EQ(fast, steps[k].expected) << "step " << k;
    // Where the compiled road hands over there is nothing to compare, so the general road is asked
    // only about steps with an answer.
    if (fast >= 0) {
      EXPECT_EQ(fast, vars::EvaluateCondition("(%N EQ 5)", kIgnore)) << "step " << k;
    }
  }
}

// A condition compiled under one delimiter hands over under another.
TEST(CompiledConditions, KeepToTheirDelimiter) {
  vars::Init();
  vars::SetNumber("N", 3);
  vars::CompiledCondition compiled;
  // The delimiter is passed as an argument here, and the global one set by lang::SetDelimiter
  // stays as it was.
  ASSERT_TRUE(vars::CompileCondition("(%N,GE,3)", ',', compiled));
  EXPECT_EQ(vars::EvaluateCompiled(compiled, ','), 1);
  EXPECT_EQ(vars::EvaluateCompiled(compiled, ' '), -1);
  // Split at blanks, "%N,GE,3" is a single word with no comparison in it, so there is nothing to
  // compile.
  EXPECT_FALSE(vars::CompileCondition("(%N,GE,3)", ' ', compiled));
}

}  // namespace
