// The setters of the current line.
#include "engine/line.h"

#include "engine/state.h"

namespace engine {

PreparedLine* g_prepared_line = nullptr;

std::shared_ptr<const std::string> g_line_source;

void HoldLineSource(const std::shared_ptr<const std::string>& source) { g_line_source = source; }

// The text is a view into the held copy, so the copy is filled first; a later change to the held
// copy must set the view again.
void SetCurrentLine(const platform::Text& line) {
  lang::LineState& l = g_line;
  l.held = line;
  l.text = l.held.view();
  l.split = false;
  l.word_count = 0;
  l.form_slot = nullptr;
  g_prepared_line = nullptr;
}

void SetScriptLine(std::string_view bytes, PreparedLine* slot) {
  // The run loop reads the first character of the text unchecked, so an empty line must not reach
  // it; the slot is dropped here.
  if (bytes.empty()) return SetCurrentLine(platform::Text(" "));
  lang::LineState& l = g_line;
  l.held.assign(bytes);
  l.text = l.held.view();
  l.split = false;
  l.form_slot = nullptr;
  g_prepared_line = slot;
}

// Must run while the old bytes and words still exist, since it copies from them. Differing
// addresses show that the line is borrowed; one already held is not copied again.
void DetachScriptLine() {
  lang::LineState& l = g_line;
  if (l.text.data() != l.held.data()) {
    l.held.assign(l.text);
    l.text = l.held.view();
  }
  if (l.words != &l.held_words) {
    l.held_words = *l.words;
    l.words = &l.held_words;
  }
  l.form_slot = nullptr;
  g_prepared_line = nullptr;
}

void SplitCurrentLine(char delimiter) {
  lang::LineState& l = g_line;
  l.held_words = lang::SplitWords(l.text, delimiter);
  l.words = &l.held_words;
  l.split = true;
  l.word_count = l.held_words.count;
}

// The first showing only marks the slot and resets its form to untried; from the second on, the
// display gets the slot's form.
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
  l.held.assign(line);
  l.text = l.held.view();
  l.held_words = words;
  l.words = &l.held_words;
  l.split = true;
  l.word_count = 2;
  l.form_slot = nullptr;
  g_prepared_line = nullptr;
}

}  // namespace engine
