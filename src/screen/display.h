// Display lines, display codes, colours, "/VERSION" and "/OFF".
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace screen {

using platform::Text;

struct PresentationState {
  std::uint8_t line_counter = 0;   // text lines shown since the last reset
  std::int16_t page_length = 23;   // lines per page
  std::int16_t prompt_row = 0;     // page-prompt row: 0 below the cursor, <0 once
  Text prompt_text;                // the page prompt
  std::int16_t typing_delay = 0;   // milliseconds after each shown character
  bool click = false;              // key click after each shown character
  bool blink_next = false;         // the next colour change blinks
  std::int16_t win_left = 1, win_top = 1, win_right = 80, win_bottom = 25;  // "WI" rectangle
  std::uint8_t saved_frame[6] = {179, 205, 190, 184, 212, 213};  // the start-up frame set
};

extern PresentationState g_presentation;

// The defaults of the presentation state (start-up).
void InitPresentation();
void ShowTextLine(std::string_view text);
void ApplyDisplayCodes(std::string_view text, int first_word);
void SetTextColours(int fg, int bg);
void KeyClick();

void CmdDisplay();  // "/DISP" and "/DISPLAY"
void CmdVersion();
void CmdOff();

}  // namespace screen
