// Display lines: the text a script shows, its inline mark-up between the
// characters 175 and 174, the display codes, the text colours, "/VERSION"
// and "/OFF".
//
// The presentation state is the one record of the whole presentation
// subsystem (paging and the frame commands share it). Window rectangles are
// absolute screen coordinates counted from 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cells.h"
#include "platform/text.h"

namespace screen {

// The version "/VERSION" shows and "vano --version" prints.
inline constexpr std::string_view kVersion = VANO_VERSION;  // set by the build

using platform::Text;

inline constexpr char kMarkOpen = '\xAF';   // » starts mark-up
inline constexpr char kMarkClose = '\xAE';  // « ends it

struct PresentationState {
  std::uint8_t line_counter = 0;        // text lines shown since the last reset
  std::int16_t page_length = 23;        // lines per page; a page is full when the counter passes it
  std::int16_t prompt_row = 0;          // page-prompt row: 0 below the cursor, >0 fixed, <0 once
  Text prompt_text;                     // the page prompt
  std::int16_t typing_delay = 0;        // milliseconds waited after each shown character
  bool click = false;                   // key click after each shown character
  bool blink_next = false;              // the next colour change blinks
  platform::Rect window{1, 1, 80, 25};  // the rectangle last set by the "WI" code
  platform::FrameSet saved_frame;       // the frame set of start-up, for "/FRAME RESET"
};

extern PresentationState g_presentation;

// The defaults of the presentation state (start-up).
void InitPresentation();
// Shows a text line (substituted, with mark-up, "&" and paging), or runs it
// as a directive line when it starts with "." or "/DISP". Its codes are
// split with the delimiter: the one in force for a script's lines, the blank
// for the program's own.
void ShowTextLine(std::string_view text, char delimiter);
// Runs the words of text from first_word to the last as display codes.
void ApplyDisplayCodes(std::string_view text, int first_word, char delimiter);
// For the script checker: whether word (upper case, a leading "+" removed)
// is a display code, and how many of the words after word k of text are its
// arguments. An empty word (a lone "+") counts as a code.
bool DescribeDisplayCode(std::string_view word, std::string_view text, int k, char delimiter, int& arguments);
// The current attribute takes foreground fg (16 and above blink) and
// background bg (folded onto 0-7); a pending blink-next adds the blink.
void SetTextColours(int fg, int bg);
void KeyClick();

void CmdDisplay();  // "/DISP" and "/DISPLAY"
void CmdVersion();
void CmdOff();

}  // namespace screen
