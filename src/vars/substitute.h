// Text substitution: variable references, character codes, built-in names,
// inline functions and the file-picker forms of an argument.
//
// The reference readers are shared with the inline functions, which apply
// the same "%" and "~" rules inside their arguments. Each reader starts at
// text[pos] (0-based), appends what the form yields to out and moves pos
// past what it consumed; none reads beyond the end of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "vars/store.h"

namespace vars {

using platform::Text;

Text Substitute(std::string_view text);
// A text read once into its plain parts (character codes read already) and
// its "%NAME" references (with the picture or justification written after
// a name), for a line that runs again: each reference keeps the place of
// its variable in the store, and the text a number variable's value last
// wrote.
struct SplitText {
  enum Kind : std::uint8_t { Plain, Reference };
  struct Part {
    Kind kind;
    std::string text;        // the plain text, or the reference's name
    std::string tail{};      // the "(...)" after the name, or nothing
    bool plain_tail = true;  // the tail holds no code or call
    BoundName bound{};
    bool written = false;           // number_text holds what number_bits wrote
    std::uint64_t number_bits = 0;  // the value's bits
    Text number_text{};
  };
  std::vector<Part> parts;
  bool scanned = false;  // substitution scans the text: runs of backslashes in the result become one
};
// Splits text so; false when it holds anything else to substitute (a
// picker form, a built-in name, a call) or is longer than substitution
// reads.
bool SplitReferences(std::string_view text, SplitText& split);
// Substitute(text) of the text split into out, when nobody watches
// substitutions; false where a reference leaves a tail that holds a code
// or a call (the text is then to be substituted as it stands).
bool SubstituteSplit(SplitText& split, Text& out);
// True when Substitute(text) is the text itself and nobody watches
// substitutions: the caller may use the text as it stands.
bool SubstitutesToItself(std::string_view text);

// The file picker that the forms "$P", "$F" and "$E" run: the mask and the
// form in, the result text out. Start-up sets the interactive one; without
// one the forms are replaced by the empty text.
using Picker = Text (*)(std::string_view mask, std::string_view form);
void SetPicker(Picker picker);

// Told of every substitution that is not part of another one (the trace
// watches substitutions through it); none by default.
using SubstitutionObserver = void (*)(std::string_view text, std::string_view result);
void SetSubstitutionObserver(SubstitutionObserver observer);
extern SubstitutionObserver g_substitution_observer;
// True when an observer is told of substitutions (the trace is on).
inline bool SubstitutionWatched() { return g_substitution_observer != nullptr; }

// A word that is "%" and a name of letters and digits alone: its
// substitution is the value of the variable it names, which
// LoneReferenceValue gives (the variable, or null when it is missing).
bool LoneReference(std::string_view text);
Text LoneReferenceValue(const Variable* v);

// A "%" reference: a variable's value (justified or written with a number
// picture), "%" for a doubled or lone percent sign, nothing for a missing
// variable.
void ReadVariableReference(std::string_view text, std::size_t& pos, Text& out);
// A "~" code: the character of one to three digits, "~" for a doubled or
// lone tilde.
void ReadCharacterCode(std::string_view text, std::size_t& pos, Text& out);
// A number as text: written with the picture between the "(" at text[pos]
// and the next ")" (or the end of the text), pos moved past it; written as
// the default number text, pos unchanged, when text[pos] is no "(".
Text NumberText(std::string_view text, std::size_t& pos, double value);
// The value padded with blanks to width characters: side 'R' pads on the
// left, 'C' on both sides (the odd blank to the right), anything else on the
// right. A width outside 0..255 or not above the length leaves it unchanged.
Text Justify(std::string_view value, int width, char side);

}  // namespace vars
