// The page prompt, pauses, "/PAGE", "/PAGEPROMPT" and "/PAUSE".
//
// The prompt is written directly into screen cells (absolute rows counted
// from 1) and erased again after its key; it never moves the cursor.
#pragma once

#include <string_view>

namespace screen {

inline constexpr std::string_view kDefaultPrompt = " Press any key to continue, <esc> to abort . . . ";

// The page-prompt row takes the word when it is a whole number; answers
// whether it did ("/PAGE" and the "PAGE" code read their row word so).
bool TakePromptRow(std::string_view word);
// Shows the page prompt, waits for a key and resets the line counter; Esc
// ends the run (the end flag and the user-stop flag are set).
void ShowPagePrompt();
// Waits the whole seconds a text holds, or until a key; Esc shows the prompt.
void PauseSeconds(std::string_view seconds);

void CmdPage();
void CmdPagePrompt();
void CmdPause();

}  // namespace screen
