// The arithmetic expression evaluator: a table-driven shift-reduce parser.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vars/store.h"

namespace vars {

struct EvalResult {
  double value;  // the result; 0 on failure; the day number for a date
  int status;    // 1 when the text is a number, 0 otherwise
};

EvalResult EvaluateExpression(std::string_view text);

// An expression of a line that runs again, read once: the text between its
// references scanned, each reference ("%NAME") bound to its place in the
// store, and the parse of the whole kept as the steps that compute its
// value. Made only where each reference stands apart from the text around
// it, so that the text of its value is a number token of the substituted
// text (after a "-" where the value is negative), and where a "+", "*" or
// "^" of the text tells that the substituted text reads as no date once it
// comes early enough.
struct ExpressionStep {
  std::uint8_t rule;        // 0: a value pushed; else the rule that combines the values on top
                            // (16 more: the value on top with the step's value)
  std::uint8_t function;    // rule 14: the name of the function
  std::uint16_t reference;  // pushed or combined: the reference whose value, or kNoReference
  double value;             // pushed or combined: the number written in the text
};
inline constexpr std::uint16_t kNoReference = 0xFFFF;
struct ExpressionReference {
  std::string name;             // the name as written
  BoundName bound;              // where the name was found last
  bool after_minus = false;     // it follows a "-" that negates it, which no second "-" may follow
  double last = NAN;            // the last value that is no whole number of the default form's range
  double last_read = 0;         // what the text of last reads back as
  std::uint8_t last_chars = 0;  // the characters of that text (0: it reads as no number)
};
struct CompiledExpression {
  std::vector<ExpressionStep> steps;            // the parse, in order
  std::vector<ExpressionReference> references;  // in the order written
  std::uint16_t text_length = 0;                // characters outside the references
  std::uint16_t guard_text = 0;                 // of them before the first "+", "*" or "^"
  std::uint16_t guard_references = 0;           // references before it
};

// Reads an expression as written into e; false when the form cannot give
// the general road's result (the word keeps none).
bool CompileExpression(std::string_view written, CompiledExpression& e);
// The value EvaluateExpression gives for the substituted text, when every
// reference holds a number whose default text reads as a number token
// (after a "-" when negative), or a text of the digits of a whole number,
// and the text would be read whole and as no date; nothing otherwise.
std::optional<EvalResult> EvaluateCompiled(CompiledExpression& e);

}  // namespace vars
