// Recordings as asciicast v2: a header line, then one JSON array per event,
// [seconds, "o", "terminal output"].
#include "platform/record.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/svg.h"

namespace platform {

namespace {

using Screen = std::array<Cell, kCols * kRows>;

struct Recording {
  std::FILE* file = nullptr;  // the recording, or none
  bool started = false;       // the first event is written
  std::int64_t start = 0;     // the backend's time of the first event
  std::int64_t last = 0;      // the time of the last event, from the start
  Screen shown;               // the cells as the last event left them
  int col = 0, row = 0;       // the cursor as it left it
  CursorShape shape = CursorShape::Hidden;
  std::mutex lock;  // guards everything above
};

Recording g_record;

// "\x1b[38;2;R;G;Bm" and the like, from the palette of the screenshots.
void AppendColour(std::string& out, int sgr, int colour) {
  std::string_view hex = kSvgPalette[colour];
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(std::string(hex).c_str(), "#%2x%2x%2x", &r, &g, &b);
  char buf[32];
  std::snprintf(buf, sizeof buf, ";%d;2;%u;%u;%u", sgr, r, g, b);
  out += buf;
}

void AppendAttribute(std::string& out, std::uint8_t attr) {
  out += "\x1b[0";
  if (attr & 0x80) out += ";5";
  AppendColour(out, 38, attr & 15);
  AppendColour(out, 48, (attr >> 4) & 7);
  out += 'm';
}

void AppendMove(std::string& out, int row, int col) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, col);
  out += buf;
}

// The terminal output that turns the shown screen into this one.
std::string Changes(const Screen& cells, int col, int row, CursorShape shape) {
  std::string out;
  int attr = -1;
  for (int r = 0; r < kRows; ++r) {
    int next = -1;  // the column the terminal's cursor is at, -1: elsewhere
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = cells[r * kCols + c];
      const Cell& was = g_record.shown[r * kCols + c];
      if (g_record.started && cell.ch == was.ch && cell.attr == was.attr) continue;
      if (next != c) AppendMove(out, r + 1, c + 1);
      if (cell.attr != attr) AppendAttribute(out, cell.attr);
      attr = cell.attr;
      AppendUtf8(out, kGlyph[cell.ch]);
      next = c + 1;
    }
  }
  if (!out.empty() || col != g_record.col || row != g_record.row || shape != g_record.shape ||
      !g_record.started) {
    AppendMove(out, row, col);
    out += shape == CursorShape::Hidden ? "\x1b[?25l" : "\x1b[?25h";
  }
  return out;
}

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += '"';
}

void WriteEvent(std::int64_t micros, std::string_view data) {
  char when[40];
  std::snprintf(when, sizeof when, "[%lld.%06lld, \"o\", ", static_cast<long long>(micros / 1000000),
                static_cast<long long>(micros % 1000000));
  std::string line = when;
  AppendJsonString(line, data);
  line += "]\n";
  std::fwrite(line.data(), 1, line.size(), g_record.file);
}

}  // namespace

bool Recording() {
  std::lock_guard<std::mutex> guard(g_record.lock);
  return g_record.file != nullptr;
}

bool StartRecording(std::string& error) {
  const char* name = std::getenv("VANO_RECORD");
  if (!name || !*name) return true;
  g_record.file = std::fopen(name, "wbe");
  if (!g_record.file) {
    error = std::string("VANO_RECORD: cannot write ") + name + ": " + std::strerror(errno);
    return false;
  }
  std::fputs(
      "{\"version\": 2, \"width\": 80, \"height\": 25, "
      "\"env\": {\"TERM\": \"xterm-256color\"}}\n",
      g_record.file);
  return true;
}

void RecordScreen() {
  std::lock_guard<std::mutex> guard(g_record.lock);
  if (!g_record.file || !g_backend) return;
  Screen cells;
  int col, row;
  CursorShape shape;
  std::uint32_t bells;
  CopyCells(cells, col, row, shape, bells);
  std::int64_t now = g_backend->now();
  if (!g_record.started) g_record.start = now;
  std::string out = Changes(cells, col, row, shape);
  if (!g_record.started) out = "\x1b[0m\x1b[2J" + out;
  if (out.empty()) return;
  // A clock set back never takes an event before the one before it.
  g_record.last = std::max(g_record.last, now - g_record.start);
  WriteEvent(g_record.last, out);
  g_record.started = true;
  g_record.shown = cells;
  g_record.col = col;
  g_record.row = row;
  g_record.shape = shape;
}

void FinishRecording() {
  RecordScreen();
  std::lock_guard<std::mutex> guard(g_record.lock);
  if (!g_record.file) return;
  bool lost = std::ferror(g_record.file) != 0;
  lost = std::fclose(g_record.file) != 0 || lost;
  g_record.file = nullptr;
  if (lost) SayAtExit("vano: VANO_RECORD: the recording could not be written whole");
}

}  // namespace platform
