// The page prompt, pauses, "/PAGE", "/PAGEPROMPT" and "/PAUSE".
#pragma once

#include <string_view>

namespace screen {

inline constexpr std::string_view kDefaultPrompt = " Press any key to continue, <esc> to abort . . . ";

void ShowPagePrompt();
void PauseSeconds(std::string_view seconds);

void CmdPage();
void CmdPagePrompt();
void CmdPause();

}  // namespace screen
