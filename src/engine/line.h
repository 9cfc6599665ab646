// The current line: the line the run loop processes, and what the
// dispatcher knows of it (the record lang::g_line, which the handlers
// read). It has one owner: every change goes through the setters here, so
// that its text, its words, their count and the script line it is never
// disagree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lang/line.h"
#include "lang/words.h"
#include "platform/text.h"

namespace engine {

struct PreparedLine;

using lang::g_line;

// The script line the current line is, as read (none: a line the program wrote).
extern PreparedLine* g_prepared_line;

// A line the program writes (a jump's rewritten line, the rest of an inline
// condition, the end of a script): no script line; its words are split
// when it is dispatched.
void SetCurrentLine(const platform::Text& line);
// A script line as read from the script at slot, its bytes copied (they
// were converted, or lie in a window that moves). An empty line is read as
// one blank, a line the program wrote.
void SetScriptLine(std::string_view bytes, PreparedLine* slot);
// The script bytes the current line lies in, held for as long as the line
// may be read: the running script may change under a handler (a call, a
// return, a file read anew) while its line is still shown.
extern std::shared_ptr<const std::string> g_line_source;
void HoldLineSource(const std::shared_ptr<const std::string>& source);
// A script line that is the size bytes at pos of a script's bytes as they
// stand (at least one): the current line is those bytes, which it holds on
// to.
inline void SetScriptBytes(const std::shared_ptr<const std::string>& source, std::uint32_t pos,
                           std::uint32_t size, PreparedLine* slot) {
  lang::LineState& l = g_line;
  if (g_line_source.get() != source.get()) [[unlikely]]
    HoldLineSource(source);
  l.text = std::string_view(source->data() + pos, size);
  l.split = false;
  l.form_slot = nullptr;
  g_prepared_line = slot;
}
// The script line the current line is has gone (the prepared lines and
// their fast forms were dropped or put aside): the line stays as it
// stands, as a line the program wrote, its bytes and words with it.
void DetachScriptLine();
// The dispatcher's first reading of the line: its words split under the
// delimiter in force and their count.
void SplitCurrentLine(char delimiter);
// The dispatcher's reading of a script line dispatched before: the words
// its slot keeps, and its fast form.
inline void UsePreparedWords(const lang::Words& words, std::uint16_t& form) {
  lang::LineState& l = g_line;
  l.words = &words;
  l.split = true;
  l.word_count = words.count;
  l.form_slot = &form;
}
// The run loop's reading of a script line it shows as a display line: its
// fast form, from its second showing on.
void UseShownForm();
// The line "/GOTO LABEL" a jump writes, with its words split: "/GOTO"
// reads it as two words, the label and no second one.
void SetJumpLine(std::string_view line, const lang::Words& words);
// The same line kept by a jump's fast form: the current line is it and its
// words where they lie, until the next line is read or the fast forms go
// (DetachScriptLine copies it then).
inline void SetKeptJumpLine(std::string_view line, const lang::Words& words) {
  lang::LineState& l = g_line;
  l.text = line;
  l.words = &words;
  l.split = true;
  l.word_count = 2;
  l.form_slot = nullptr;
  g_prepared_line = nullptr;
}

}  // namespace engine
