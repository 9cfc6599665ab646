// Screenshots: the 80 x 25 screen as an SVG image.
//
// Each cell is kCellWidth x kCellHeight pixels; row r, column c (counting
// from 1) has its top-left corner at ((c-1) * kCellWidth, (r-1) *
// kCellHeight). Backgrounds are rectangles, glyphs are text placed one x
// position per character, so every glyph stands in its own cell whatever the
// font. A cell whose attribute has the blink bit carries the class "blink"
// (animated: it fades out and in); the cursor, unless hidden, is the element
// with the id "cursor".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cells.h"

namespace platform {

inline constexpr int kCellWidth = 10;
inline constexpr int kCellHeight = 20;

// The sixteen text colours as "#rrggbb", by colour number.
extern const std::array<std::string_view, 16> kSvgPalette;

// The SVG document of a screen; title names it (shown by viewers).
std::string ScreenSvg(const std::array<Cell, kCols * kRows>& cells, int col, int row, CursorShape shape,
                      std::string_view title);

}  // namespace platform
