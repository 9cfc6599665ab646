// The current line: the line the run loop processes, and what the
// dispatcher knows of it (the record lang::g_line, which the handlers
// read). It has one owner: every change goes through the setters here, so
// that its text, its words, their count and the script line it is never
// disagree.
#pragma once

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
// A script line as read from the script at slot.
void SetScriptLine(std::string_view bytes, PreparedLine* slot);
// The script line the current line is has gone (the prepared lines were
// dropped): the line stays as it stands, as a line the program wrote.
void DetachScriptLine();
// The dispatcher's first reading of the line: its words split under the
// delimiter in force and their count.
void SplitCurrentLine(char delimiter);
// The dispatcher's reading of a script line dispatched before: the words
// its slot keeps, and its fast form.
void UsePreparedWords();
// The run loop's reading of a script line it shows as a display line: its
// fast form, from its second showing on.
void UseShownForm();
// The line "/GOTO LABEL" a jump writes, with its words split: "/GOTO"
// reads it as two words, the label and no second one.
void SetJumpLine(std::string_view line, const lang::Words& words);

}  // namespace engine
