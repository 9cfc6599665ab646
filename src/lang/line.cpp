// The words of the current line, read under the delimiter in force.
#include "lang/line.h"

namespace lang {

LineState g_line;

// The words the dispatcher split serve every read of the line, unless a
// "/PARSE" on this line has changed the delimiter since.
Text Arg(int n) {
  if (g_line.split && g_line.words->delimiter == g_line.delimiter) return WordOf(g_line.text, *g_line.words, n);
  return GetWord(g_line.text, n, g_line.delimiter);
}

std::string_view ArgView(int n, Text& scratch) {
  if (std::optional<std::string_view> w = WrittenArg(n)) return *w;
  scratch = Arg(n);
  return scratch.view();
}

char Delimiter() { return g_line.delimiter; }
void SetDelimiter(char c) { g_line.delimiter = c; }
void ResetDelimiter() { g_line.delimiter = kBlank; }

Text ScriptWord(std::string_view text, int n) { return GetWord(text, n, g_line.delimiter); }
int ScriptWordCount(std::string_view text) { return WordCount(text, g_line.delimiter); }

}  // namespace lang
