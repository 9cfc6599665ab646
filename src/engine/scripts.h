// Script files: searching, opening, the label index and the nesting of
// called scripts (the search itself and the running script's name are part
// of the handlers' door).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/args.h"
#include "engine/state.h"

namespace engine {

inline constexpr int kMaxLevel = 10;

// A name without an extension gets ".SCR".
Text WithDefaultExtension(std::string_view name);

void OpenScript(std::string_view name);
// Reads the next line into the current line; sets the end flag at the end.
void ReadLine();
// The running script's bytes changed: no line is prepared any more.
void ForgetPreparedLines();
// Builds the label index of the running script: every line that begins
// with ":", trimmed and upper-cased, with the position after it.
void BuildLabelIndex();
bool LookupLabel(std::string_view a, std::string_view b);
// The text of an indexed label, read again from the bytes it came from.
Text EntryText(const LabelIndex& index, const LabelEntry& entry);
void CallScript();
void EndLevel();
void CmdVano();

std::uint32_t CurrentPosition();
bool SetPosition(std::uint32_t pos);

}  // namespace engine
