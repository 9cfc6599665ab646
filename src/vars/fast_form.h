// Fast forms: a handler of a command a loop runs most ("/INC", "/DEC",
// "/IF", "/UNTIL", "/GOTO") reads its script line once more closely the
// second time the line is dispatched, and keeps what it read with the
// prepared line. Each further run of the line begins in the handler with
// that form, and falls through to the handler's general code in the same
// function wherever the form cannot be sure to give the same result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <vector>

#include "lang/line.h"
#include "lang/words.h"
#include "vars/conditions.h"
#include "vars/evaluator.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace vars {

// A word of a line that is a reference alone ("%NAME"): the name, bound
// to its variable; no name for any other word.
struct ReferenceWord {
  std::string name;
  BoundName bound;
};

// A script line's command as its handler read it once more closely: the
// arguments already classified, so that running the line again needs no
// texts where the handler's general code would give the same result. Each
// handler with a fast form fills and reads its own fields; a record belongs
// to one prepared line and goes with it.
// The larger parts of a fast form, made only by the forms that use them,
// so that the form of a line that needs none ("/SET", "/INC") stays small:
// a script of many such lines keeps many forms.
struct FormParts {
  // "/MATH": the expression read once.
  CompiledExpression expression;
  // "/IF", "/UNTIL": a condition of two numbers.
  CompiledCondition condition;
  // The jump of a false "/IF" whose label is written as it stands (and of
  // an outcome label): the line "/GOTO LABEL" it becomes and its words.
  std::string goto_line;
  lang::Words goto_words;
  // "/GOSUB LABEL ARGS", the label written as it stands: the entry's name,
  // and the names of its arguments and then of their count, prepared.
  std::string entry_name;
  std::vector<PreparedName> arg_names;
  std::vector<ReferenceWord> arg_words;  // the argument words that are references alone
  // A display line's text, or the text "/WRITE" writes, split.
  SplitText split;
  // "/WRITE": its channel's number when written as one (0: none).
  int channel = 0;
  // A display line: the line as read (in code page 437), the delimiter it
  // was read with, and each mark-up's code words found in the table of
  // codes (a mark-up, the codes mark_codes[first] on, count of them).
  std::string shown_line;
  char shown_delimiter = lang::kBlank;
  struct MarkUp {
    std::string text;
    std::uint16_t first = 0, count = 0;
  };
  struct MarkCode {
    std::uint8_t row;   // its row in the table of codes
    std::uint8_t word;  // its word in the mark-up
    bool blink;         // written with a "+"
  };
  std::vector<MarkUp> marks;
  std::vector<MarkCode> mark_codes;
  // "/READ N DELIMITERS NAMES", the names written as they stand: the
  // delimiters (word 3 as written, cut to their most), the names each
  // bound to its variable, and "FILEBUFFER" in the form's bound.
  std::string delimiters;
  std::vector<std::string> field_names;
  std::vector<BoundName> bounds;
};

struct FastForm {
  // "/INC NAME", "/DEC NAME", "/MATH NAME EXPRESSION", "/SET NAME VALUE":
  // NAME written as it stands.
  std::string name;
  BoundName bound;
  // "/SET": VALUE when it is a reference alone.
  ReferenceWord value;
  // "/GOTO LABEL", the label written as it stands, and the label of a false
  // "/IF"'s jump (jump false: the "/IF" has no such jump); "/GOSUB" keeps
  // the upper-cased label with its colon.
  bool jump = false;
  std::string label;
  // Where the last lookup of the label led, from where, in which index.
  bool found = false;
  std::uint32_t found_epoch = 0;
  std::uint32_t found_here = 0;
  std::uint32_t found_pos = 0;
  bool found_forward = false;
  // The larger parts, made by the form's maker when it needs them.
  std::unique_ptr<FormParts> parts;
  FormParts& Parts() {
    if (!parts) parts = std::make_unique<FormParts>();
    return *parts;
  }
  using MarkUp = FormParts::MarkUp;
  using MarkCode = FormParts::MarkCode;
};

// A script line's slot of its fast form: a record of the storage, or none.
inline constexpr std::uint16_t kNoForm = 0xFFFF;   // none
inline constexpr std::uint16_t kUntried = 0xFFFE;  // dispatched once, none made yet
inline constexpr std::uint16_t kFormsMax = kUntried;

// The storage: a record for each prepared line whose handler keeps one,
// reused once its line leaves its slot.
struct FastForms {
  std::vector<std::unique_ptr<FastForm>> records;  // fast forms of the prepared lines, each where it was made
  std::vector<std::uint16_t> free;                 // records whose line left its slot
};

extern FastForms g_forms;

// Makes the current line's fast form by make; none when make answers false
// (the line keeps none) or the storage is full.
FastForm* MakeForm(bool (*make)(FastForm&));
// Gives the record of a slot back to the storage: the line keeps none.
void ReleaseForm(std::uint16_t& slot);
// Every record goes back (the prepared lines were dropped).
void DropForms();

// The fast form of the current line, for a handler that keeps one: none on
// the line's first run, nor for a line that is no script line as read (a
// jump's "/GOTO", the rest of an inline condition). On its second run make
// fills a new one from the line's words; when make answers false, the line
// keeps none.
inline FastForm* CachedForm(bool (*make)(FastForm&)) {
  const std::uint16_t* slot = lang::g_line.form_slot;
  if (!slot) return nullptr;
  if (*slot < kFormsMax) return g_forms.records[*slot].get();
  return *slot == kUntried ? MakeForm(make) : nullptr;
}

// Lines run by their fast form since the start, by form.
// Search: a "/SEARCH" that kept its channel's file; SearchText: one that
// searched with the searcher of the channel's last search; SearchView: one
// that scanned the window its channel kept, without looking at the file.
// Read: a "/READ" whose field names were bound to their variables.
// Call and Return: a called script found kept, a caller that went on with
// its bytes, both files unchanged.
enum class FastRun : std::uint8_t {
  Inc,
  Dec,
  If,
  IfJump,
  Until,
  Goto,
  Gosub,
  Search,
  SearchText,
  SearchView,
  Read,
  Call,
  Return,
  Math,
  Set,
  Display,
  Write,
  Count
};
extern std::array<std::uint64_t, static_cast<std::size_t>(FastRun::Count)> g_fast_runs;
inline void CountFastRun(FastRun r) { ++g_fast_runs[static_cast<std::size_t>(r)]; }
// With VANO_FAST_COUNT=FILE, those numbers are written to FILE as the run
// ends, a line "FORM COUNT" each (the tests of the fast forms read them).
void CountFastRunsAtEnd();

}  // namespace vars
