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
// The first of the four slots a line at pos may take in the prepared
// lines: the top bits of the position's product with a large odd number,
// so that nearby lines spread over the slots.
inline std::size_t HomeSlot(std::uint32_t pos) { return (pos * 2654435761u) >> (32 - g_engine.prepared_bits); }
// ReadLine's reading of a line not found at its home slot as bytes that
// stand as they are: read, converted or copied from the window, its slot
// made; the end flag set at the end.
[[gnu::noinline]] void ReadLineAnew(std::uint32_t pos);
// Reads the next line into the current line; sets the end flag at the end.
inline void ReadLine() {
  EngineState& e = g_engine;
  const std::uint32_t pos = e.line_start = e.file.pos;
  if (e.file_open) {
    // A line read before in a script read whole, whose bytes are the line
    // as it stands: the current line is those bytes where they lie. Such a
    // slot holds a line before the script's end, read unscrambled: "/VANO"
    // drops the prepared lines, and the slots go with the script's bytes.
    PreparedLine& slot = e.prepared[HomeSlot(pos)];
    if (slot.pos == pos && slot.direct) {
      SetScriptBytes(e.file.text, pos, slot.size, &slot);
      e.file.pos = slot.next;
      g_run.end_flag = false;
      return;
    }
  }
  ReadLineAnew(pos);
}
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
inline bool TakeJump(const JumpTarget& target);
// Both: false when neither label exists.
bool LookupLabel(std::string_view a, std::string_view b);
// The text of an indexed label, read again from the bytes it came from.
Text EntryText(const LabelIndex& index, const LabelEntry& entry);
void CallScript(std::string_view command_word);
void EndLevel();
void CmdVano();

std::uint32_t CurrentPosition();
// The line at pos is read next; false when the script does not reach it.
// A windowed script's window moves to it and finds out whether the file
// still does.
bool SetWindowedPosition(std::uint32_t pos);
inline bool SetPosition(std::uint32_t pos) {
  EngineState& e = g_engine;
  if (e.file.windowed) return SetWindowedPosition(pos);
  if (!e.file_open || pos > e.file.end) return false;
  e.file.pos = pos;
  return true;
}

inline bool TakeJump(const JumpTarget& target) {
  if (!target.found || !SetPosition(target.pos)) return false;
  if (target.forward) {
    auto& loops = g_engine.loops;
    while (!loops.empty() && (loops.back().end < target.pos || loops.back().start > target.pos))
      loops.pop_back();
  }
  return true;
}

}  // namespace engine
