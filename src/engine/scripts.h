// Script files: searching, opening, the label index and the nesting of
// called scripts (the search itself and the running script's name are part
// of the handlers' door).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/hooks.h"
#include "engine/state.h"

namespace engine {

inline constexpr int kMaxLevel = 10;

// The bytes of a line that the run loop copies straight from the window.
inline constexpr std::uint32_t kLineHeld = platform::kTextMax + 1;

// A name without an extension gets ".SCR".
Text WithDefaultExtension(std::string_view name);

// Opens a script at the current level; found is its host path when it is
// known already (no search), else nullptr.
void OpenScript(std::string_view name, const std::string* found = nullptr);
// Reads the next line into the current line; sets the end flag at the end.
void ReadLine();
// The running script's bytes changed: no line is prepared any more.
void ForgetPreparedLines();
// Builds the label index of the running script: every line that begins
// with ":", trimmed and upper-cased, with the position after it.
void BuildLabelIndex();
// Where a jump to label a or b leads from the current position: the first
// of them beyond it, else the first in the file.
struct JumpTarget {
  bool found = false;
  std::uint32_t pos = 0;  // the line after the label
  bool forward = false;   // the label lies beyond the current position
};
JumpTarget FindJumpTarget(std::string_view a, std::string_view b);
// Goes there; a forward jump leaves the loops it jumps out of. False when
// nothing was found.
bool TakeJump(const JumpTarget& target);
// Both: false when neither label exists.
bool LookupLabel(std::string_view a, std::string_view b);
// The text of an indexed label, read again from the bytes it came from.
Text EntryText(const LabelIndex& index, const LabelEntry& entry);
void CallScript(std::string_view command_word);
void EndLevel();
void CmdVano();

std::uint32_t CurrentPosition();
bool SetPosition(std::uint32_t pos);

}  // namespace engine
