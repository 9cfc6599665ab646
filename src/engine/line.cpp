// The setters of the current line.
#include "engine/line.h"

#include "engine/state.h"

namespace engine {

LineState g_line;

void SetCurrentLine(const platform::Text& line) {
  LineState& l = g_line;
  l.text = line;
  l.split = false;
  l.word_count = 0;
  l.prepared = nullptr;
  l.form = nullptr;
  l.form_untried = false;
}

void SetScriptLine(std::string_view bytes, PreparedLine* slot) {
  LineState& l = g_line;
  l.text.assign(bytes);
  l.split = false;
  l.prepared = slot;
  l.form = nullptr;
  l.form_untried = false;
}

void DetachScriptLine() {
  LineState& l = g_line;
  l.prepared = nullptr;
  l.form = nullptr;
  l.form_untried = false;
}

void SplitCurrentLine(char delimiter) {
  LineState& l = g_line;
  l.words = lang::SplitWords(l.text.view(), delimiter);
  l.split = true;
  l.word_count = l.words.count;
}

void UsePreparedWords() {
  LineState& l = g_line;
  l.words = l.prepared->words;
  l.split = true;
  l.word_count = l.words.count;
  const std::uint16_t k = l.prepared->form;
  l.form = k < PreparedLine::kFormsMax ? &g_engine.forms[k] : nullptr;
  l.form_untried = k == PreparedLine::kUntried;
}

void SetJumpLine(std::string_view line, const lang::Words& words) {
  LineState& l = g_line;
  l.text.assign(line);
  l.words = words;
  l.split = true;
  l.word_count = 2;
  l.prepared = nullptr;
  l.form = nullptr;
  l.form_untried = false;
}

}  // namespace engine
