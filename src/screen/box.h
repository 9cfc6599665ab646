// Boxes and the frame set.
//
// Box coordinates are absolute screen columns and rows counted from 1; a
// box is drawn with direct writes, so it ignores the text window, never
// moves the cursor and leaves its interior alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

// Draws a frame with the frame set in frame_attr and an optional title,
// centred on the top edge in title_attr. A box whose right column is not
// greater than its left draws nothing; what passes the screen edge is cut.
void DrawBox(int left, int top, int right, int bottom, std::uint8_t frame_attr, std::uint8_t title_attr,
             std::string_view title);

void CmdBox();
void CmdFrame();

}  // namespace screen
