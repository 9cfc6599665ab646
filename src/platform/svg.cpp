// Screenshots as SVG: backgrounds as rectangles, glyphs as text runs with one
// x position per character, the line and block characters as shapes, the
// cursor as a rectangle on top.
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

// The line characters (179-218): for each of the arms up, down, left and
// right, 0 none, 1 a single line, 2 a double line.
struct Arms {
  int up, down, left, right;
};
constexpr std::array<Arms, 40> kLineArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};
constexpr std::uint8_t kFirstLine = 179, kLastLine = 218;
constexpr int kStroke = 2;  // the width of a line
constexpr int kDouble = 2;  // a double line's two strokes lie this far from the middle

bool IsShape(std::uint8_t ch) {
  return (ch >= kFirstLine && ch <= kLastLine) || (ch >= 176 && ch <= 178) || (ch >= 219 && ch <= 223);
}

// The fill opacity of a shade (176-178); 1 for every other shape.
double ShapeOpacity(std::uint8_t ch) { return ch >= 176 && ch <= 178 ? (ch - 175) * 0.25 : 1.0; }

void AppendRect(std::string& d, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  AppendF(d, "M%d %dh%dv%d", x, y, w, h);
  AppendF(d, "h%dz", -w, 0, 0, 0);
}

// The strokes of one axis of a line character, for a cell at (x0, y0):
// along the axis from the edge "a" (up or left) to the edge "b", with the
// arms across it "c" (left or up) and "e". A double line is two strokes,
// each of which stops where it meets the strokes across, so that corners,
// tees and crossings join as they do in the character.
template <typename Put>
void AppendAxis(int a, int b, int c, int e, int length, int middle, int across_middle, Put put) {
  if (!a && !b) return;
  const int across = (c == 2 || e == 2) ? kDouble : 0;  // the strokes across lie this far out
  const int sides[2] = {-1, 1};
  const bool twin = a == 2 || b == 2;
  for (int k = 0; k < (twin ? 2 : 1); ++k) {
    const int side = twin ? sides[k] : 0;
    const int at = middle + side * kDouble;
    const int own = side < 0 ? c : side > 0 ? e : 0;  // the arm across on this stroke's side
    const bool through = a && b && own != 2;
    if (through) {
      put(at, 0, length);
      continue;
    }
    if (a) put(at, 0, (own ? across_middle - across : across_middle + across) + kStroke / 2);
    if (b) {
      const int from = (own ? across_middle + across : across_middle - across) - kStroke / 2;
      put(at, from, length);
    }
  }
}

void AppendShape(std::string& d, std::uint8_t ch, int x0, int y0) {
  constexpr int w = kCellWidth, h = kCellHeight;
  switch (ch) {
    case 176:
    case 177:
    case 178:
    case 219: AppendRect(d, x0, y0, w, h); return;
    case 220: AppendRect(d, x0, y0 + h / 2, w, h / 2); return;
    case 221: AppendRect(d, x0, y0, w / 2, h); return;
    case 222: AppendRect(d, x0 + w / 2, y0, w - w / 2, h); return;
    case 223: AppendRect(d, x0, y0, w, h / 2); return;
    default: break;
  }
  const Arms& arms = kLineArms[ch - kFirstLine];
  // Vertical strokes: a stroke at x from y (from) to y (to) within the cell.
  AppendAxis(arms.up, arms.down, arms.left, arms.right, h, w / 2, h / 2, [&](int x, int from, int to) {
    AppendRect(d, x0 + x - kStroke / 2, y0 + from, kStroke, to - from);
  });
  AppendAxis(arms.left, arms.right, arms.up, arms.down, w, h / 2, w / 2, [&](int y, int from, int to) {
    AppendRect(d, x0 + from, y0 + y - kStroke / 2, to - from, kStroke);
  });
}

// The shapes of one row: one path per run of shapes of one foreground
// colour, blink state and shade.
void AppendShapes(std::string& out, const std::array<Cell, kCols * kRows>& cells, int r) {
  int c = 0;
  while (c < kCols) {
    const Cell& first = cells[r * kCols + c];
    if (!IsShape(first.ch)) {
      ++c;
      continue;
    }
    const std::uint8_t look = first.attr & 0x8F;
    const double opacity = ShapeOpacity(first.ch);
    std::string d;
    int end = c;
    while (end < kCols && IsShape(cells[r * kCols + end].ch) && (cells[r * kCols + end].attr & 0x8F) == look &&
           ShapeOpacity(cells[r * kCols + end].ch) == opacity) {
      AppendShape(d, cells[r * kCols + end].ch, end * kCellWidth, r * kCellHeight);
      ++end;
    }
    out += "<path d=\"" + d + "\" fill=\"";
    out += kSvgPalette[look & 15];
    out += "\"";
    if (opacity < 1) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " fill-opacity=\"%.2f\"", opacity);
      out += buf;
    }
    out += (look & 0x80) ? " class=\"blink\"/>\n" : "/>\n";
    c = end;
  }
}

// The glyphs of one row: one text element per run of visible glyphs of one
// foreground colour and blink state (the shapes drawn apart).
void AppendGlyphs(std::string& out, const std::array<Cell, kCols * kRows>& cells, int r) {
  int c = 0;
  while (c < kCols) {
    const Cell& first = cells[r * kCols + c];
    if (IsBlankGlyph(kGlyph[first.ch]) || IsShape(first.ch)) {
      ++c;
      continue;
    }
    const std::uint8_t look = first.attr & 0x8F;  // foreground and blink
    int end = c + 1;
    while (end < kCols && (cells[r * kCols + end].attr & 0x8F) == look &&
           !IsBlankGlyph(kGlyph[cells[r * kCols + end].ch]) && !IsShape(cells[r * kCols + end].ch))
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
  AppendF(out, "<rect width=\"%d\" height=\"%d\" fill=\"#000000\"/>\n", kCols * kCellWidth, kRows * kCellHeight,
          0, 0);
  for (int r = 0; r < kRows; ++r) AppendBackgrounds(out, cells, r);
  for (int r = 0; r < kRows; ++r) AppendShapes(out, cells, r);
  for (int r = 0; r < kRows; ++r) AppendGlyphs(out, cells, r);
  AppendCursor(out, cells, col, row, shape);
  out += "</svg>\n";
  return out;
}

}  // namespace platform
