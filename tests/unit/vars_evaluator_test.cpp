/*
 * Checks the expression evaluator, from single operators up to a comparison of its two roads. A
 * table first fixes status and value for arithmetic, functions, errors, dates and size limits.
 * Then texts of plain digits are compared with the same digits in parentheses. Last, random
 * expressions are compiled once, evaluated against many variable stores, and compared bit for bit
 * with substituting the text and evaluating the result. Status 1 means a number, while 0 covers
 * both errors and dates, so the value is needed to tell those two apart.
 */
#include "vars/evaluator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "row_name.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace {

// The expected outcome of one text. Errors are listed with status 0 and value 0, dates with status
// 0 and their day number.
struct ExprCase {
  std::string text;
  int status;
  double value;
};

class Expression : public ::testing::TestWithParam<ExprCase> {};

TEST_P(Expression, Evaluates) {
  const ExprCase& c = GetParam();
  vars::EvalResult r = vars::EvaluateExpression(c.text);
  EXPECT_EQ(r.status, c.status) << c.text;
  // The tolerance grows with the expected value: about 1e-9 around zero, and relative for a result
  // like EXP(88), where an absolute limit would be far below the precision of a double.
  EXPECT_NEAR(r.value, c.value, 1e-9 * (1 + std::abs(c.value))) << c.text;
}

std::string Nested(int parens) { return std::string(parens, '(') + "1" + std::string(parens, ')'); }
// Builds a chain of n powers, so Powers(2) is "1^1^1". Its value stays 1, which leaves the length
// as the only reason for a failure.
std::string Powers(int n) {
  std::string s = "1";
  for (int i = 0; i < n; ++i) s += "^1";
  return s;
}

// Powers group from the right, so 2^3^2 is 2^9 = 512, and a leading minus binds tighter, so -2^2
// has the base -2 and fails. A text is tried as a date first: 8/2/2 is August 2, 1902, or 365 +
// 213 = 578, but 2/30/94 is no date and is divided instead. Each "1+(" keeps more on the stack
// than a bare parenthesis, so five of them fit and six don't, against 17 bare ones. After 78
// blanks only the first 1 lies within the 79 characters.
INSTANTIATE_TEST_SUITE_P(
    Evaluator, Expression,
    ::testing::Values(
        // Precedence and grouping.
        ExprCase{"1+2*3", 1, 7}, ExprCase{"20-5-3", 1, 12}, ExprCase{"80/4/2", 1, 10},
        ExprCase{"2^3^2", 1, 512}, ExprCase{"10/4", 1, 2.5}, ExprCase{"2*(3+4)^2/SQRT(16)", 1, 24.5},
        ExprCase{" 1 + 2 ", 1, 3},
        // Unary minus applies to one operand, never to another minus.
        ExprCase{"-5", 1, -5}, ExprCase{"2*-3", 1, -6}, ExprCase{"2+-3", 1, -1}, ExprCase{"2--3", 1, 5},
        ExprCase{"-(-3)", 1, 3}, ExprCase{"- -3", 0, 0}, ExprCase{"+3", 0, 0}, ExprCase{"--3", 0, 0},
        // Powers need a positive base and a moderate exponent.
        ExprCase{"-2^2", 0, 0}, ExprCase{"(-2)^2", 0, 0}, ExprCase{"0^2", 0, 0}, ExprCase{"2^-2", 1, 0.25},
        ExprCase{"2^200", 0, 0}, ExprCase{"EXP(88)", 1, 1.6516362549940018e38},
        // Functions.
        ExprCase{"SQRT(16)+ABS(-3)", 1, 7}, ExprCase{"sqrt(16)", 1, 4}, ExprCase{"SQRT 16", 0, 0},
        ExprCase{"SQRT16", 0, 0}, ExprCase{"ROUND(2.5)", 1, 3}, ExprCase{"ROUND(-2.5)", 1, -3},
        ExprCase{"TRUNC(-2.7)", 1, -2}, ExprCase{"SQR(3)", 1, 9}, ExprCase{"LN(EXP(2))", 1, 2},
        ExprCase{"ATAN(1)*4", 1, 3.14159265358979}, ExprCase{"COS(0)+SIN(0)", 1, 1}, ExprCase{"SINX", 0, 0},
        ExprCase{"ROUND(1E10)", 0, 0}, ExprCase{"TRUNC(-1E10)", 0, 0}, ExprCase{"SQR(2E18)", 0, 0},
        ExprCase{"ABS", 0, 0}, ExprCase{"ABS()", 0, 0},
        // Math errors.
        ExprCase{"1/0", 0, 0}, ExprCase{"LN(0)", 0, 0}, ExprCase{"SQRT(-1)", 0, 0}, ExprCase{"EXP(89)", 0, 0},
        ExprCase{"1E308*10", 0, 0}, ExprCase{"1E999", 0, 0}, ExprCase{"1/0+X", 0, 0},
        // Number literals.
        ExprCase{"0.5+1", 1, 1.5}, ExprCase{".5+1", 1, 1.5}, ExprCase{"3.", 1, 3}, ExprCase{"1.5E2", 1, 150},
        ExprCase{"12.5e-3", 1, 0.0125}, ExprCase{"1E", 0, 0}, ExprCase{"1E+", 0, 0}, ExprCase{".", 0, 0},
        ExprCase{"1E1234", 0, 0}, ExprCase{"1.2.", 0, 0},
        // Syntax errors.
        ExprCase{"2(3)", 0, 0}, ExprCase{"3 4", 0, 0}, ExprCase{"(1))", 0, 0}, ExprCase{"((1)", 0, 0},
        ExprCase{"X", 0, 0}, ExprCase{"", 0, 0}, ExprCase{"   ", 0, 0}, ExprCase{"1:2", 0, 0},
        ExprCase{"1+", 0, 0}, ExprCase{"*", 0, 0}, ExprCase{")", 0, 0}, ExprCase{"1 \x82", 0, 0},
        // Dates answer status 0 with their day number.
        ExprCase{"12/25/94", 0, 34326}, ExprCase{"1/2/3", 0, 731}, ExprCase{"8/2/2", 0, 578},
        ExprCase{"1.2.3", 0, 731}, ExprCase{"1-2-3", 0, 731}, ExprCase{"dec 25 1994", 0, 34326},
        ExprCase{"20-5-3", 1, 12}, ExprCase{"2/30/94", 1, 2.0 / 30 / 94},
        // Nesting limits come from the 20-entry stack.
        ExprCase{Nested(17), 1, 1}, ExprCase{Nested(18), 0, 0}, ExprCase{"1+(1+(1+(1+(1+(1)))))", 1, 6},
        ExprCase{"1+(1+(1+(1+(1+(1+(1))))))", 0, 0}, ExprCase{Powers(9), 1, 1}, ExprCase{Powers(10), 0, 0},
        // Only the first 79 characters count.
        ExprCase{std::string(78, ' ') + "1+1", 1, 1}, ExprCase{std::string(300, '('), 0, 0}),
    unit::NameBy(&ExprCase::text));

// A text of digits alone is read directly; in parentheses it goes through
// the parser. Both must agree at every length, leading zeros included, and
// texts that only look like numbers must not take the short road.
TEST(PlainDigits, ReadAsTheParserReadsThem) {
  // Includes the values around the limits of 32-bit integers, and 2^53 with its successor, which a
  // double can't hold exactly.
  std::vector<std::string> texts = {
      "0", "00", "007", "2147483647", "2147483648", "4294967296", "9007199254740992", "9007199254740993"};
  std::string digits;
  for (int n = 1; n <= 20; ++n) {
    // Steps through the digits 7, 4, 1, 8, 5, 2, 9, 6, 3, 0, so ten rounds use each digit once.
    // The text grows by one place per round.
    digits.push_back(static_cast<char>('0' + (n * 7) % 10));
    texts.push_back(digits);
    // Nines give the largest number of each length; with 20 of them the value no longer fits an
    // unsigned 64-bit integer.
    texts.push_back(std::string(static_cast<std::size_t>(n), '9'));
  }
  for (const std::string& t : texts) {
    vars::EvalResult direct = vars::EvaluateExpression(t);
    vars::EvalResult parsed = vars::EvaluateExpression("(" + t + ")");
    EXPECT_EQ(direct.status, parsed.status) << t;
    // Compared exactly and not with a tolerance: rounding in the last bit would already be a
    // difference between the two roads.
    EXPECT_EQ(direct.value, parsed.value) << t;
  }
  struct Near {
    std::string text;
    int status;
    double value;
  };
  for (const Near& c : std::vector<Near>{{"-5", 1, -5},
                                         {"+5", 0, 0},
                                         {" 5", 1, 5},
                                         {"5 ", 1, 5},
                                         {"1E3", 1, 1000},
                                         {"12.5", 1, 12.5},
                                         {"", 0, 0},
                                         {"5A", 0, 0}}) {
    vars::EvalResult r = vars::EvaluateExpression(c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
  }
  // Digits with separators are dates: status 0 and the day number.
  EXPECT_EQ(vars::EvaluateExpression("12/25/94").status, 0);
  // An error would have status 0 as well, but with value 0; the positive value shows that a date
  // was read.
  EXPECT_GT(vars::EvaluateExpression("12/25/94").value, 0);
}

// The compiled road of an expression against the general one, the word
// substituted and evaluated: wherever the compiled road answers, it answers
// the same status and the same number to the last bit, for random
// expressions of references, numbers, signs, functions and blanks, and
// values whole, negative, decimal, tiny, huge, or no numbers at all. The
// compiled road must answer often for negative and decimal values too.
TEST(CompiledExpressions, AgreeWithTheGeneralRoad) {
  // The fixed seed repeats the same sequence on each run of a build, so a failure can be
  // reproduced. An added or removed call of pick changes the expressions and values that come
  // after it.
  std::mt19937 rng(20270103);
  // Returns an index from 0 to n - 1, so n must not be zero.
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::vector<std::string> numbers = {"0",   "1",  "2",   "3",   "6",  "10", "25",
                                            "4.5", ".5", "1E2", "007", "94", "1."};
  const std::vector<std::string> functions = {"SQRT(", "ABS(", "round(", "TRUNC(", "Sqr(", "LN(", "EXP("};
  // Plus, minus and times are listed twice, so each comes up in two of eight draws, and division
  // and powers in one of eight.
  const std::vector<std::string> ops = {"+", "-", "*", "/", "^", "+", "-", "*"};
  // Declared empty ahead of operand because the two call each other. It is filled in before the
  // first call; calling an empty std::function throws.
  std::function<std::string(int)> expression;
  // Out of 20 draws, 9 give a variable, 4 a number, 3 a parenthesis, 2 a function and 2 a signed
  // operand. Beyond depth 3 only variables and numbers remain, which is what ends the recursion.
  auto operand = [&](int depth) -> std::string {
    const std::size_t r = pick(20);
    if (r < 9) return "%" + std::string(1, "ABC"[pick(3)]);
    if (r < 13 || depth > 3) return numbers[pick(numbers.size())];
    if (r < 16) return "(" + expression(depth + 1) + ")";
    if (r < 18) return functions[pick(functions.size())] + expression(depth + 1) + ")";
    return std::string(pick(2) ? "-" : "- ") + (pick(2) ? "%A" : numbers[pick(numbers.size())]);
  };
  expression = [&](int depth) {
    std::string e = operand(depth);
    // Adds zero to four further operands; the blanks, when drawn, stand on both sides of the
    // operator.
    for (std::size_t n = pick(5); n > 0; --n) {
      const std::string gap = pick(4) == 0 ? " " : "";
      e += gap;
      e += ops[pick(ops.size())];
      e += gap;
      e += operand(depth);
    }
    return e;
  };
  // Holds neighbours on both sides of 1e14 and 1e15 in size, and numbers such as
  // 0.30000000000000004 that lose digits when written shorter. Substitution turns a value into
  // text, so the compiled road has to reproduce that loss as well.
  const std::vector<double> values = {0,
                                      -0.0,
                                      1,
                                      7,
                                      -3,
                                      -12,
                                      2.5,
                                      0.1,
                                      -0.5,
                                      1.0 / 3,
                                      -2.0 / 3,
                                      1e-11,
                                      -1e-11,
                                      99999999999999,
                                      -99999999999999,
                                      1e14,
                                      -1e14,
                                      999999999999999,
                                      1e15,
                                      12345678901234.5,
                                      -12345678901234.5,
                                      99999999999999.95,
                                      0.30000000000000004,
                                      1e300,
                                      4.99999999999999,
                                      2147483648};
  int compared = 0, negative = 0, decimal = 0;
  for (int k = 0; k < 3000; ++k) {
    std::string written = expression(0);
    if (pick(3) == 0) written += "+1";  // a "+" late, or early, decides whether a date is read
    // Three values joined by minus signs can look like a date once substituted, as 1-2-3 is day
    // 731. Up to 11 blanks move the "*" behind them further to the right.
    if (pick(4) == 0) written.insert(0, "%A-%B-%C" + std::string(pick(12), ' ') + "*");
    vars::CompiledExpression compiled;
    // A refusal to compile is no failure here; the counts after the loop make sure that enough
    // expressions got through.
    if (!vars::CompileExpression(written, compiled)) continue;
    for (int round = 0; round < 12; ++round) {
      vars::Init();
      double abc[3];
      for (int v = 0; v < 3; ++v) {
        const std::string name(1, "ABC"[v]);
        abc[v] = values[pick(values.size())];
        // One variable in 40 becomes a text, and of the others one in 40 is left undefined, so the
        // compiled road also meets references that are no numbers.
        if (pick(40) == 0) {
          vars::SetText(name, "5");
        } else if (pick(40) != 0) {
          vars::SetNumber(name, abc[v]);
        }
      }
      const std::optional<vars::EvalResult> fast = vars::EvaluateCompiled(compiled);
      if (!fast) continue;
      // The view points into the temporary that Substitute returns, which lives until the end of
      // this statement and so through the call.
      const vars::EvalResult general = vars::EvaluateExpression(vars::Substitute(written).view());
      // The values listed are those drawn, even where the variable became a text or was left out;
      // the substituted expression at the end shows what was really evaluated.
      const std::string what = written + " with A " + std::to_string(abc[0]) + " B " + std::to_string(abc[1]) +
                               " C " + std::to_string(abc[2]) + ": " + vars::Substitute(written).str();
      ASSERT_EQ(fast->status, general.status) << what;
      // Comparing bits tells -0.0 from 0.0, which == treats as equal.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast->value), std::bit_cast<std::uint64_t>(general.value))
          << what << " gives " << fast->value << ", not " << general.value;
      ++compared;
      for (double x : abc) {
        // Counts per variable, used in the expression or not, so one comparison can add up to
        // three.
        negative += x < 0;
        decimal += x != std::trunc(x);
      }
    }
  }
  // At most 3000 * 12 = 36000 comparisons are possible. These minimums keep the test from passing
  // with a compiled road that declines nearly everything, or that declines negative and decimal
  // values.
  EXPECT_GT(compared, 5000);
  EXPECT_GT(negative, 2000);
  EXPECT_GT(decimal, 2000);
}

}  // namespace
