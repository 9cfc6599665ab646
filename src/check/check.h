// The script checker: finds mistakes in a script without running it.
//
// A script is read as the interpreter reads it (either encoding, unscrambled
// when it is scrambled) and every line is looked at with the program's own
// tables: the command table, the inline functions, the display codes, the
// outcome labels and the result variables. Lines and columns count from 1;
// a column counts characters of the line as the interpreter holds it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace check {

using platform::Text;

enum class Severity { Error, Warning };

struct Finding {
  int line;    // 1-based
  int column;  // 1-based
  Severity severity;
  std::string message;    // UTF-8
  std::string_view code;  // the kind of mistake, e.g. "unknown-label"
};

// Whether a script of this name (the command word without its "/", the
// default extension not yet added) can be found for a call.
using ScriptFinder = std::function<bool(std::string_view name)>;

// A call of another script by a written-out command word: "/MENU a b".
struct ScriptCall {
  int line;       // 1-based
  int column;     // 1-based, of the command word
  Text name;      // the command word without its "/", upper case
  int arguments;  // the words after it, as the run counts them
};

// A read of one of the script's own argument variables: number 1 to 99,
// or 0 for the count variable.
struct ArgumentRead {
  int line;
  int column;
  int number;
  Text name;  // as read, upper case
};

// A jump to a label the script lacks, reported as "unknown-label".
struct MissingLabel {
  int line;
  int column;
  Text label;  // with its colon
};

// What the scripts of a call tree need to know of each other.
struct Outline {
  std::vector<ScriptCall> calls;
  std::vector<Text> labels;  // upper case, with their colon
  std::vector<MissingLabel> missing;
  std::vector<ArgumentRead> argument_reads;
  bool computed_calls = false;  // a call of a script whose name is computed ("/%NEXT")
};

// Reads a script file as the interpreter does; false with a message in
// error when it cannot be read.
bool ReadScript(const std::string& host_path, std::vector<Text>& lines, std::string& error);

// The findings of a script in line order. base is the script's file name
// without directory and extension (its argument variables are named after
// it). outline, when given, receives what other scripts need to know.
std::vector<Finding> CheckScript(const std::vector<Text>& lines, std::string_view base,
                                 const ScriptFinder& exists, Outline* outline = nullptr);

}  // namespace check
