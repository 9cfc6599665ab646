// Script files: searching, opening, reading lines, the label index and
// the nesting of called scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/state.h"

namespace engine {

inline constexpr int kMaxLevel = 10;
// The scramble key: every byte of a scrambled line is xor-ed with it.
inline constexpr std::uint8_t kScrambleKey = 0xA5;
// The largest script file: every position in it fits 32 bits.
inline constexpr std::uint64_t kScriptMax = 0xFFFFFFFFu;

// Finds a file as scripts are found: the name itself, then in the program's
// directory, then along PATH. Answers its host path.
std::optional<std::string> SearchFile(std::string_view dos_name);
// A name without an extension gets ".SCR".
Text WithDefaultExtension(std::string_view name);

// Reads a whole file into a script text (bytes up to a Ctrl-Z, the UTF-8
// decision made). False when it cannot be opened; a read error, or a file
// larger than kScriptMax, is fatal.
bool LoadScriptFile(const std::string& host_path, ScriptFile& out);
// The next line of a script text from pos (advanced past the line end),
// turned into code page 437 and unscrambled when asked; false at the end.
bool NextLine(const ScriptFile& file, std::uint32_t& pos, bool scrambled, Text& line);
bool NextLine(std::string_view bytes, bool utf8, std::uint32_t& pos, bool scrambled, Text& line);
Text Unscramble(std::string_view raw);
// The scrambled form of one line (without its line end): what Unscramble
// turns back into the line, byte for byte.
std::string ScrambleLine(std::string_view line);

void OpenScript(std::string_view name);
// Reads the next line into the current line; sets the end flag at the end.
void ReadLine();
void GetLabel();
bool LookupLabel(std::string_view a, std::string_view b);
// The text of an indexed label, read again from the bytes it came from.
Text EntryText(const LabelIndex& index, const LabelEntry& entry);
void CallScript();
void EndLevel();
void CmdVano();

std::uint32_t CurrentPosition();
bool SetPosition(std::uint32_t pos);
const Text& CurrentScriptName();
int ScriptLevel();

}  // namespace engine
