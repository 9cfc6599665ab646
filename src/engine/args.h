// The one door into the interpreter for command handlers (vars, screen, io):
// the words of the current line, the script texts under the delimiter in
// force, the jumps, a stop request, what a handler may know of the run, and
// the abort. The engine's records stay behind it.
//
// Word 1 of the current line is the command word, word 2 the first argument.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lang/abort.h"
#include "lang/words.h"
#include "platform/text.h"

namespace engine {

using platform::Text;

// --- The words of the current line ---

// Number of words of the current command line (counted by the dispatcher).
int ArgCount();
// Word n of the current line as written.
Text Arg(int n);
// Word n of the current line after substitution.
Text SubstitutedArg(int n);
// Word n as written, as a view: where it stands in the current line, or a
// copy kept in scratch. Valid until the current line or scratch changes.
std::string_view ArgView(int n, Text& scratch);
// The same as a view: the word where it stands in the current line when
// substitution leaves it as it is, else its substitution kept in scratch.
// Valid until the current line or scratch changes.
std::string_view SubstitutedArgView(int n, Text& scratch);
// Word n where it stands in the current line, as written, when the
// dispatcher's split holds for it (the split's delimiter is in force).
std::optional<std::string_view> WrittenArg(int n);
// Word n after substitution as a whole number; aborts with code when it is
// not one.
std::int32_t IntegerArg(int n, lang::AbortCode code);
// The current line as the run loop handed it over.
const Text& CurrentLine();

// --- Script texts under the delimiter in force ---

// The delimiter set by "/PARSE" (a blank unless one was set).
char Delimiter();
void SetDelimiter(char c);
void ResetDelimiter();
// Word n of a script text, and its number of words, under that delimiter.
Text ScriptWord(std::string_view text, int n);
int ScriptWordCount(std::string_view text);

// --- Jumps (all end in "/GOTO") ---

// False when word n of the current line, substituted and upper-cased, is
// "N"; true otherwise, also when the line has fewer than n words.
bool WantsJump(int n);
// With jump set, rewrites the current line as "/GOTO label" and runs it.
void JumpToOutcome(std::string_view label, bool jump);
// Jumps to the label named by first, else to the one named by second, each
// formed as "/GOTO" forms an upper-cased label; the current line shows the
// jump as "/GOTO first second". Aborts "5" when neither exists.
void JumpToEither(std::string_view first, std::string_view second);

// --- The run ---

// Esc at a page prompt: the current script ends and the run unwinds to a
// stop label (or ends).
void RequestUserStop();
// A stop asked for at a page prompt during the current command no longer
// ends the script.
void WithdrawStop();
// The current directory at start-up, DOS form; aborts with "9" when its
// DOS form is longer than a text holds.
const Text& HomeDirectory();
// The same, host form.
const std::string& HomeHostDirectory();
// Full path name of the running script, and its level (0 top level).
const Text& CurrentScriptName();
int ScriptLevel();
// The running script is written for this host (UTF-8, or ASCII with lone
// LF line ends): the text files it makes are written the same way.
bool ScriptInHostForm();
// Finds a file as scripts are found: the name itself, then in the program's
// directory, then along PATH. Answers its host path. An entry of the name
// met on the way that is no file (a directory, a FIFO, a device) is passed
// over; the first such one is kept in not_a_file when given, and what the
// file found was like in found when given.
std::optional<std::string> SearchFile(std::string_view dos_name, std::string* not_a_file = nullptr,
                                      struct stat* found = nullptr);

}  // namespace engine
