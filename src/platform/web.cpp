// The web backend (the WebAssembly build only): the screen model drawn into
// a terminal emulator in a web page, keys as that emulator sends them, the
// browser's clock and timers.
//
// Conventions:
// - The page owns the emulator. The backend hands it escape sequences (one
//   string per flush, through Module.vanoOutput) and pulls the bytes typed
//   into it (Module.vanoTake) whenever it waits; those bytes go through the
//   terminal's key decoder, so every key means what it means in a terminal.
// - Waiting yields to the browser (emscripten_sleep, through Asyncify) in
//   steps of one clock tick at most, so typed keys arrive, the clock's ticks
//   are delivered from the browser's time, and the page stays responsive.
// - The model's cells are drawn with the 16 colours of the PC palette as
//   direct colours, so the page's palette does not change them. Blinking
//   text is hidden and shown again by the backend while the script waits.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/terminal_keys.h"
#include "platform/timing.h"

// The page's side: the string to draw; the typed bytes, taken (at most
// size - 1, NUL-terminated UTF-8), their length answered.
EM_JS(void, vano_web_output, (const char* s), {
  if (Module.vanoOutput) Module.vanoOutput(UTF8ToString(s));
});
EM_JS(int, vano_web_take, (char* buf, int size), {
  let typed = (Module.vanoRest || '') + (Module.vanoTake ? Module.vanoTake() : '');
  // At most size - 1 bytes of UTF-8: a quarter as many code units, never
  // half a surrogate pair; the rest comes with the next call.
  let n = Math.min(typed.length, (size - 1) >> 2);
  if (n < typed.length && n > 0 && typed.charCodeAt(n - 1) >= 0xD800 && typed.charCodeAt(n - 1) < 0xDC00) --n;
  Module.vanoRest = typed.slice(n);
  return n ? stringToUTF8(typed.slice(0, n), buf, size) : 0;
});

// The web build's C library declares the in-kernel copy but lacks it: a
// copy falls back to reading and writing, as on a file system without it.
extern "C" ssize_t copy_file_range(int, loff_t*, int, loff_t*, std::size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

// Nor has its file system access lists: the calls answer as on a Linux
// file system without them.
extern "C" ssize_t fgetxattr(int, const char*, void*, std::size_t) {
  errno = EOPNOTSUPP;
  return -1;
}
extern "C" ssize_t getxattr(const char*, const char*, void*, std::size_t) {
  errno = EOPNOTSUPP;
  return -1;
}
extern "C" int fsetxattr(int, const char*, const void*, std::size_t, int) {
  errno = EOPNOTSUPP;
  return -1;
}
extern "C" int fremovexattr(int, const char*) {
  errno = EOPNOTSUPP;
  return -1;
}

namespace platform {

namespace {

// How long one step of a wait lasts at most: a clock tick.
constexpr std::int64_t kStepMicros = 55000;

// The PC palette, colour by colour.
constexpr std::array<const char*, 16> kPalette = {
    "0;0;0",    "0;0;170",   "0;170;0",   "0;170;170",  "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
    "85;85;85", "85;85;255", "85;255;85", "85;255;255", "255;85;85", "255;85;255", "255;255;85", "255;255;255"};

using Cells = std::array<Cell, kCols * kRows>;

struct WebState {
  std::vector<KeySequence> sequences;  // the decoder's table
  std::string pending;                 // typed bytes not yet decoded
  std::deque<int> keys;                // decoded codes not yet read
  Cells drawn{};                       // what the page shows
  bool drawn_valid = false;            // drawn holds the page's cells
  std::uint64_t generation = ~0ULL;    // the model's generation last drawn
  int cursor_col = 0, cursor_row = 0;  // the cursor last drawn
  CursorShape shape = CursorShape::Normal;
  std::int64_t ticked = 0;  // the clock's ticks are delivered up to here
  bool blinking = false;    // some cell blinks
  bool blink_off = false;   // blinking text was last drawn hidden
  bool ended = false;
};

WebState g_web;

void AppendAttr(std::string& out, std::uint8_t attr) {
  out += "\x1b[0;38;2;";
  out += kPalette[attr & 15];
  out += ";48;2;";
  out += kPalette[(attr >> 4) & 7];
  out += 'm';
}

// How long blinking text shows, and hides, at a time: the PC's rate.
constexpr std::int64_t kBlinkMicros = 267000;

// The attribute a cell is drawn with: blinking text shows in its
// colour, then in its background's (the emulator draws no blinking).
std::uint8_t ShownAttr(std::uint8_t attr, bool blink_off) {
  if (!(attr & 128)) return attr;
  const std::uint8_t bg = (attr >> 4) & 7;
  return blink_off ? static_cast<std::uint8_t>((bg << 4) | bg) : static_cast<std::uint8_t>(attr & 127);
}

int CursorStyle(CursorShape s) {
  switch (s) {
    case CursorShape::Block: return 2;
    case CursorShape::Insert: return 1;
    case CursorShape::Overtype: return 3;
    default: return 0;
  }
}

// The escape sequences that bring the page from what it shows to the model.
void Draw() {
  if (g_web.ended) return;
  Cells cells;
  int col, row;
  CursorShape shape;
  std::uint32_t bells;
  std::uint64_t generation;
  {
    std::lock_guard<std::mutex> model(g_screen.lock);
    generation = g_screen.generation;
  }
  const bool blink_off = RealLocalMicros() / kBlinkMicros % 2 == 1;
  if (generation == g_web.generation && (!g_web.blinking || blink_off == g_web.blink_off)) return;
  CopyCells(cells, col, row, shape, bells);
  g_web.generation = generation;
  g_web.blink_off = blink_off;
  g_web.blinking = false;
  for (Cell& cell : cells) {
    g_web.blinking |= (cell.attr & 128) != 0;
    cell.attr = ShownAttr(cell.attr, blink_off);
  }
  std::string out;
  int last_attr = -1, at_row = -1, at_col = -1;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = cells[r * kCols + c];
      const Cell& old = g_web.drawn[r * kCols + c];
      if (g_web.drawn_valid && cell.ch == old.ch && cell.attr == old.attr) continue;
      if (at_row != r || at_col != c) {
        char move[24];
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", r + 1, c + 1);
        out += move;
      }
      if (cell.attr != last_attr) {
        AppendAttr(out, cell.attr);
        last_attr = cell.attr;
      }
      AppendUtf8(out, kGlyph[cell.ch]);
      at_row = r;
      at_col = c + 1;
    }
  }
  g_web.drawn = cells;
  g_web.drawn_valid = true;
  if (shape != g_web.shape || !out.empty() || col != g_web.cursor_col || row != g_web.cursor_row) {
    char tail[48];
    std::snprintf(tail, sizeof tail, "\x1b[0m\x1b[%d q\x1b[?25%c\x1b[%d;%dH", CursorStyle(shape),
                  shape == CursorShape::Hidden ? 'l' : 'h', row, col);
    out += tail;
    g_web.shape = shape;
    g_web.cursor_col = col;
    g_web.cursor_row = row;
  }
  if (!out.empty()) vano_web_output(out.c_str());
}

// Takes what was typed and decodes it: the page hands over whole sequences,
// so nothing waits for more bytes.
void TakeTyped() {
  char buf[1024];
  while (int n = vano_web_take(buf, sizeof buf)) g_web.pending.append(buf, static_cast<std::size_t>(n));
  while (!g_web.pending.empty()) {
    DecodedKey k = DecodeKey(g_web.pending, g_web.sequences, true);
    if (k.status == KeyStatus::Key) {
      g_web.keys.push_back(k.code);
      if (k.scan >= 0) g_web.keys.push_back(k.scan);
    }
    if (k.length == 0) break;
    g_web.pending.erase(0, k.length);
  }
}

// One step of waiting: the browser runs, the clock ticks, the page is drawn.
void Step(std::int64_t micros) {
  emscripten_sleep(static_cast<unsigned>(std::clamp<std::int64_t>((micros + 999) / 1000, 0, 1000)));
  const std::int64_t now = RealLocalMicros();
  DeliverTicks(g_web.ticked, now);
  g_web.ticked = now;
  Draw();
  TakeTyped();
}

void WebFlush() { Draw(); }

bool WebWait(std::int64_t deadline, bool wake_on_key) {
  for (;;) {
    TakeTyped();
    if (wake_on_key && !g_web.keys.empty()) return true;
    const std::int64_t left = deadline - RealLocalMicros();
    if (left <= 0) return false;
    Step(std::min(left, kStepMicros));
  }
}

bool WebKeyWaiting() {
  TakeTyped();
  return !g_web.keys.empty();
}

int WebReadKey() {
  while (g_web.keys.empty()) Step(kStepMicros);
  int k = g_web.keys.front();
  g_web.keys.pop_front();
  return k;
}

// The page keeps the screen as it is; what the run said at its end
// follows below it (standard error, which the page shows there too).
void WebShutdown(int) {
  Draw();
  g_web.ended = true;
  vano_web_output("\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\r\n");
}

const Backend kWeb = {"web", WebFlush, RealLocalMicros, WebWait, WebKeyWaiting, WebReadKey, WebShutdown};

}  // namespace

bool StartWeb(std::string&) {
  g_web.sequences = DefaultKeySequences();
  g_web.ticked = RealLocalMicros();
  g_backend = &kWeb;
  vano_web_output("\x1b[0m\x1b[2J\x1b[H");
  return true;
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
