// The setters of the current line.
#include "engine/line.h"

#include "engine/state.h"

namespace engine {

PreparedLine* g_prepared_line = nullptr;

void SetCurrentLine(const platform::Text& line) {
  lang::LineState& l = g_line;
  l.text = line;
  l.split = false;
  l.word_count = 0;
  l.form_slot = nullptr;
  g_prepared_line = nullptr;
}

void SetScriptLine(std::string_view bytes, PreparedLine* slot) {
  lang::LineState& l = g_line;
  l.text.assign(bytes);
  l.split = false;
  l.form_slot = nullptr;
  g_prepared_line = slot;
}

void DetachScriptLine() {
  g_line.form_slot = nullptr;
  g_prepared_line = nullptr;
}

void SplitCurrentLine(char delimiter) {
  lang::LineState& l = g_line;
  l.words = lang::SplitWords(l.text.view(), delimiter);
  l.split = true;
  l.word_count = l.words.count;
}

void UsePreparedWords() {
  lang::LineState& l = g_line;
  l.words = g_prepared_line->words;
  l.split = true;
  l.word_count = l.words.count;
  l.form_slot = &g_prepared_line->form;
}

void UseShownForm() {
  PreparedLine* p = g_prepared_line;
  if (!p) return;
  if (p->shown) {
    g_line.form_slot = &p->form;
  } else {
    p->shown = true;
    vars::ReleaseForm(p->form);
    p->form = vars::kUntried;
  }
}

void SetJumpLine(std::string_view line, const lang::Words& words) {
  lang::LineState& l = g_line;
  l.text.assign(line);
  l.words = words;
  l.split = true;
  l.word_count = 2;
  l.form_slot = nullptr;
  g_prepared_line = nullptr;
}

}  // namespace engine
