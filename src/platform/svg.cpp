// Screenshots as SVG: backgrounds as rectangles, glyphs as text runs with one
// x position per character, the cursor as a rectangle on top.
#include "platform/svg.h"

#include <cstdio>

#include "platform/cp437.h"

namespace platform {

// ORDER: the colour numbers of the attribute byte, 0 black ... 15 white.
const std::array<std::string_view, 16> kSvgPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

namespace {

constexpr int kBaseline = 15;  // from the top of a cell

void AppendEscaped(std::string& out, char32_t cp) {
  switch (cp) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: AppendUtf8(out, cp);
  }
}

bool IsBlankGlyph(char32_t cp) { return cp == U' ' || cp == U'\u00A0'; }

void AppendF(std::string& out, const char* fmt, int a, int b, int c, int d) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  out += buf;
}

// The background rectangles of one row: one per run of a colour other than
// black (the image's ground).
void AppendBackgrounds(std::string& out, const std::array<Cell, kCols * kRows>& cells, int r) {
  int c = 0;
  while (c < kCols) {
    int bg = (cells[r * kCols + c].attr >> 4) & 7;
    int end = c + 1;
    while (end < kCols && ((cells[r * kCols + end].attr >> 4) & 7) == bg) ++end;
    if (bg != 0) {
      AppendF(out, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"", c * kCellWidth,
              r * kCellHeight, (end - c) * kCellWidth, kCellHeight);
      out += kSvgPalette[bg];
      out += "\"/>\n";
    }
    c = end;
  }
}

// The glyphs of one row: one text element per run of visible glyphs of one
// foreground colour and blink state.
void AppendGlyphs(std::string& out, const std::array<Cell, kCols * kRows>& cells, int r) {
  int c = 0;
  while (c < kCols) {
    const Cell& first = cells[r * kCols + c];
    if (IsBlankGlyph(kGlyph[first.ch])) {
      ++c;
      continue;
    }
    const std::uint8_t look = first.attr & 0x8F;  // foreground and blink
    int end = c + 1;
    while (end < kCols && (cells[r * kCols + end].attr & 0x8F) == look &&
           !IsBlankGlyph(kGlyph[cells[r * kCols + end].ch]))
      ++end;
    out += "<text x=\"";
    for (int i = c; i < end; ++i) {
      if (i > c) out += ' ';
      out += std::to_string(i * kCellWidth);
    }
    out += "\" y=\"" + std::to_string(r * kCellHeight + kBaseline) + "\" fill=\"";
    out += kSvgPalette[look & 15];
    out += (look & 0x80) ? "\" class=\"blink\">" : "\">";
    for (int i = c; i < end; ++i) AppendEscaped(out, kGlyph[cells[r * kCols + i].ch]);
    out += "</text>\n";
    c = end;
  }
}

// The cursor in the foreground colour of its cell: a bar under the glyph for
// the line shapes, the whole cell for the block shapes; the blinking shapes
// blink.
void AppendCursor(std::string& out, const std::array<Cell, kCols * kRows>& cells, int col, int row,
                  CursorShape shape) {
  if (shape == CursorShape::Hidden || col < 1 || col > kCols || row < 1 || row > kRows) return;
  const bool block = shape == CursorShape::Block || shape == CursorShape::Insert;
  const bool blinks = shape == CursorShape::Insert || shape == CursorShape::Overtype;
  const int height = block ? kCellHeight : 3;
  AppendF(out, "<rect id=\"cursor\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", (col - 1) * kCellWidth,
          row * kCellHeight - height, kCellWidth, height);
  out += " fill=\"";
  out += kSvgPalette[cells[(row - 1) * kCols + col - 1].attr & 15];
  out += block ? "\" fill-opacity=\"0.7\"" : "\"";
  out += blinks ? " class=\"blink\"/>\n" : "/>\n";
}

}  // namespace

std::string ScreenSvg(const std::array<Cell, kCols * kRows>& cells, int col, int row, CursorShape shape,
                      std::string_view title) {
  std::string out;
  out.reserve(64 * 1024);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  AppendF(out,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
          "xml:space=\"preserve\">\n",
          kCols * kCellWidth, kRows * kCellHeight, kCols * kCellWidth, kRows * kCellHeight);
  out += "<title>";
  for (char ch : title) AppendEscaped(out, kGlyph[static_cast<std::uint8_t>(ch)]);
  out += "</title>\n";
  out +=
      "<style>text{font-family:'DejaVu Sans Mono','Liberation Mono',Consolas,monospace;font-size:16px}"
      ".blink{animation:blink 1s step-end infinite}@keyframes blink{50%{opacity:0}}</style>\n";
  AppendF(out, "<rect width=\"%d\" height=\"%d\" fill=\"#000000\"/>\n", kCols * kCellWidth, kRows * kCellHeight, 0, 0);
  for (int r = 0; r < kRows; ++r) AppendBackgrounds(out, cells, r);
  for (int r = 0; r < kRows; ++r) AppendGlyphs(out, cells, r);
  AppendCursor(out, cells, col, row, shape);
  out += "</svg>\n";
  return out;
}

}  // namespace platform
