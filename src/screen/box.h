// Boxes and the frame set.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

void DrawBox(int left, int top, int right, int bottom, std::uint8_t frame_attr,
             std::uint8_t title_attr, std::string_view title);

void CmdBox();
void CmdFrame();

}  // namespace screen
