// The current line and its words: what a command handler reads of the line
// the run loop hands over, under the word delimiter in force. The engine
// owns the line and writes it through its setters (engine/line.h); the
// handlers only read it here.
//
// Word 1 of the current line is the command word, word 2 the first argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/words.h"
#include "platform/text.h"

namespace lang {

using platform::Text;

// One record, the program's current line: text and words may point into
// held and held_words, so it is never copied.
struct LineState {
  LineState() = default;
  LineState(const LineState&) = delete;
  LineState& operator=(const LineState&) = delete;
  std::string_view text;             // the line being processed: in the script's bytes, or in held
  const Words* words = &held_words;  // its words, once split (under words->delimiter)
  bool split = false;                // words belong to text as it stands
  int word_count = 0;                // words of the line as its command reads them
  char delimiter = kBlank;           // the word delimiter of script lines; a blank unless "/PARSE" set another
  std::uint16_t* form_slot = nullptr;  // the fast-form slot of the script line it is, once dispatched again
  Text held;                           // the bytes of a line the program wrote, converted or copied
  Words held_words;                    // the words of a line split as it stands
};

extern LineState g_line;

// Number of words of the current command line (counted by the dispatcher).
inline int ArgCount() { return g_line.word_count; }
// Word n of the current line as written.
Text Arg(int n);
// Word n as written, as a view: where it stands in the current line, or a
// copy kept in scratch. Valid until the current line or scratch changes.
std::string_view ArgView(int n, Text& scratch);
// Word n where it stands in the current line, as written, when the
// dispatcher's split holds for it (the split's delimiter is in force).
inline std::optional<std::string_view> WrittenArg(int n) {
  const LineState& l = g_line;
  if (l.split && l.words->delimiter == l.delimiter && n >= 1 && n <= l.words->kept) {
    const WordPlace& p = l.words->spans[n - 1];
    return l.text.substr(p.start, p.size);
  }
  return std::nullopt;
}
// The current line as the run loop handed it over.
inline std::string_view CurrentLine() { return g_line.text; }

// The delimiter set by "/PARSE" (a blank unless one was set).
char Delimiter();
void SetDelimiter(char c);
void ResetDelimiter();
// Word n of a script text, and its number of words, under that delimiter.
Text ScriptWord(std::string_view text, int n);
int ScriptWordCount(std::string_view text);

}  // namespace lang
