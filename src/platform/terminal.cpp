// The terminal backend: the screen model drawn with ncursesw, keys read as a
// PC keyboard gives them, real time, and a terminal left as it was found.
//
// Conventions:
// - The model (g_screen) is the only truth. Drawing copies it under the
//   model's lock and sends the cells that differ from what was last drawn;
//   the model's row r, column c (from 1) is the terminal's line r-1,
//   column c-1, at the top-left of a larger terminal.
// - Two threads draw: the main thread (before every key read and wait) and
//   the timer thread (after every clock tick). Every ncurses call happens
//   under g_terminal.draw_lock; the model's lock is only taken inside it,
//   never the other way round.
// - Keys are read from standard input by the main thread alone, decoded by
//   the table of terminal_keys.h; ncurses' own key reading is not used.
// - ncursesw is the distribution's shared library, loaded when a terminal
//   is started (g_curses), so that a headless run neither maps nor
//   relocates it; a self-contained build has it linked in.
// - Signals: the handlers only note the signal and write to the wake pipes.
//   A stop signal from outside (StopSignals) ends the run with 128 + the
//   signal through the normal exit path on the main thread, which alone
//   receives them (SIGALRM every second from then on cuts short a system
//   call begun just after it looked). Only when the main thread is still
//   stuck in one after 5 seconds does the timer thread give the terminal
//   back itself and end the process. Crash signals restore the terminal's
//   modes and re-raise. SIGTSTP (from outside: Ctrl-Z is a key) gives the
//   terminal back and stops; SIGCONT redraws the whole screen. The timer
//   thread does both under draw_lock.
// - A terminal shorter than the screen shows the 25 rows through a view
//   that follows the script (Draw); one narrower is cut at its width.
// - The way out from the keyboard: Ctrl-\ typed twice within a second, in
//   every state, is SIGINT, sent to the main thread, so the run ends as
//   after an outside SIGINT. While the script asks for keys (and for half a
//   second after, so that a loop polling with "/INKEY" gets every key) the
//   first Ctrl-\ is a key like any other; while it has not asked for half a
//   second, one Ctrl-\ is enough. While the script does not ask, the timer
//   thread reads what is typed, so that it sees Ctrl-\; the other bytes
//   wait for the script in g_terminal.typed.
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "platform/backend.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/record.h"
#include "platform/terminal_keys.h"
#include "platform/timing.h"

namespace platform {

namespace {

// How long an ESC waits for the rest of an escape sequence, unless ESCDELAY
// (milliseconds, as for every curses program) says otherwise: long enough
// for a sequence that a slow link delivers in pieces.
constexpr std::int64_t kEscapeWaitMicros = 300000;
constexpr std::int64_t kEscapeWaitMostMicros = 10000000;
// How often the timer thread looks for changes while the screen keeps changing.
constexpr std::int64_t kBusyLookMicros = 5000;
// How long the main thread gets to end the run itself after a stop signal.
constexpr std::int64_t kStuckMicros = 5000000;
// How long after the script last asked for a key Ctrl-\ is still a key.
constexpr std::int64_t kKeyGraceMicros = 500000;
// How soon a second Ctrl-\ must follow the first to end the run.
constexpr std::int64_t kWayOutRepeatMicros = 1000000;
constexpr char kWayOutByte = 0x1C;  // Ctrl-\ (code 28)
// Said after every reason the terminal cannot be used.
constexpr const char* kHeadlessHint = " (VANO_TERM=headless runs the script without a terminal)";

enum class ColourMode { Mono, Bold8, Full16 };

// The character set glyphs are written in and keys are typed in.
enum class Charset {
  Utf8,    // the locale's is UTF-8 (or the bare C locale's stand-in, C.UTF-8)
  Locale,  // the locale's own, another one (Latin-1, say)
  Ascii,   // no locale to be had (no locale files): ASCII, keys read as UTF-8
};

struct TerminalState {
  std::mutex draw_lock;                           // guards every ncurses call and the fields below it
  ColourMode colours = ColourMode::Mono;          // how attributes become colours
  int pair_base = 1;                              // the colour pair of black on black (0: no pair to spare)
  Charset charset = Charset::Utf8;                // what glyphs are written in
  std::array<bool, 256> glyph_fits{};             // the character set holds the byte's glyph (else a stand-in)
  bool alternate_screen = false;                  // the terminal switches to a full-screen buffer
  std::string cursor_style;                       // the terminfo "Ss" string (DECSCUSR), empty if none
  std::string clear;                              // the terminfo "clear" string
  std::array<Cell, kCols * kRows> shown;          // the cells as last drawn
  bool shown_valid = false;                       // shown matches the terminal (false: repaint all)
  std::uint64_t shown_generation = ~0ull;         // the model generation last drawn
  int shown_col = 0, shown_row = 0;               // the cursor as last drawn (absolute, from 1)
  CursorShape shown_shape = CursorShape::Normal;  // the cursor shape as last drawn
  int shown_visibility = -1;                      // the curs_set level last set (-1: none yet)
  int shown_style = 0;                            // the DECSCUSR style last sent (0: the terminal's own)
  std::uint32_t shown_bells = 0;                  // bells already rung
  int view_top = 0;                               // the screen row (from 0) on the terminal's top line
  int notice_line = -1;                           // the terminal line with the size notice (-1: none)
  bool ended = false;                             // the terminal was given back: draw nothing more

  // Main thread only.
  std::string pending;                           // key bytes not yet decoded
  std::int64_t pending_since = 0;                // when the first pending byte arrived
  std::deque<int> keys;                          // decoded key codes, waiting to be read
  std::vector<KeySequence> sequences;            // the decoding table
  mbstate_t typed_state{};                       // the locale's decoding of typed bytes, between reads
  std::int64_t escape_wait = kEscapeWaitMicros;  // how long an incomplete sequence waits

  // Either thread, under input_lock.
  std::mutex input_lock;                  // guards reading standard input and typed
  std::string typed;                      // bytes read by the timer thread, not yet pending
  std::int64_t last_way_out = 0;          // when Ctrl-\ was last read as a key (MonotonicMicros, 0: never)
  std::atomic<bool> input_closed{false};  // standard input has ended
  std::atomic<int> asking{0};             // the main thread is in a key read or key wait
  std::atomic<std::int64_t> last_ask{0};  // when it last asked (MonotonicMicros)
  pthread_t main_thread{};                // the thread that runs the script

  // Set once at start-up, read by the signal handlers.
  int in_fd = 0, out_fd = 1;      // the terminal: standard input and output, or the controlling terminal
  bool text_to_stdout = false;    // standard output is no terminal: the final screen's text goes there
  struct termios saved_modes {};  // the terminal's modes before the run
  std::string crash_reset;        // bytes that undo the full-screen modes
  int main_pipe[2] = {-1, -1};    // wakes the main thread's waits
  int timer_pipe[2] = {-1, -1};   // wakes the timer thread

  std::thread timer;                    // the 18.2 Hz timer thread
  std::atomic<bool> stop{false};        // the timer thread is to end
  std::atomic<bool> resized{false};     // SIGWINCH arrived
  std::atomic<bool> stop_asked{false};  // SIGTSTP arrived: give the terminal back and stop
  std::atomic<bool> continued{false};   // SIGCONT arrived: the terminal may show anything
  std::atomic<int> signal{0};           // SIGINT, SIGTERM or SIGHUP from outside
};

TerminalState g_terminal;

using Guard = std::lock_guard<std::mutex>;

// The functions and variables of ncursesw (and of its terminfo library) the
// backend uses, each field named and typed as the library's own.
// A field, a copy or a look-up names the library's own (no parentheses go
// around a name).
// NOLINTBEGIN(bugprone-macro-parentheses)
// clang-format off
#define VANO_CURSES_NAMES(X)                                                                           \
  X(newterm) X(set_term) X(endwin) X(raw) X(noecho) X(nonl) X(meta) X(keypad) X(scrollok)              \
  X(leaveok) X(has_colors) X(start_color) X(assume_default_colors) X(init_pair) X(setcchar) X(wmove)   \
  X(wclrtoeol) X(wattr_set) X(waddnstr) X(wadd_wch) X(move) X(refresh) X(erase) X(clearok)             \
  X(curs_set) X(beep) X(resize_term) X(reset_prog_mode) X(setupterm) X(del_curterm) X(tigetstr)        \
  X(tigetnum) X(tparm) X(LINES) X(COLS) X(COLORS) X(COLOR_PAIRS) X(stdscr) X(curscr) X(cur_term)       \
  X(acs_map)
// clang-format on

struct Curses {
#define VANO_CURSES_FIELD(name) decltype(&::name) name = nullptr;
  VANO_CURSES_NAMES(VANO_CURSES_FIELD)
#undef VANO_CURSES_FIELD
};

Curses g_curses;

// Fills g_curses: the library opened by its shared object's name (the
// package depends on it) or, linked in, its own addresses. An error names
// what is missing.
bool LoadCurses(std::string& error) {
  if (g_curses.newterm) return true;
#ifdef VANO_CURSES_LINKED
#define VANO_CURSES_TAKE(name) g_curses.name = &::name;
  VANO_CURSES_NAMES(VANO_CURSES_TAKE)
#undef VANO_CURSES_TAKE
  (void)error;
  return true;
#else
  void* library = dlopen(VANO_CURSES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = std::string("cannot load the terminal library ") + VANO_CURSES_LIBRARY +
            (why ? std::string(": ") + why : "");
    return false;
  }
  Curses found;
  const char* missing = nullptr;
#define VANO_CURSES_FIND(name)                                                \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
  if (found.name == nullptr && missing == nullptr) missing = #name;
  VANO_CURSES_NAMES(VANO_CURSES_FIND)
#undef VANO_CURSES_FIND
  if (missing) {
    error = std::string("the terminal library ") + VANO_CURSES_LIBRARY + " lacks " + missing;
    dlclose(library);
    return false;
  }
  g_curses = found;
  return true;
#endif
}
// NOLINTEND(bugprone-macro-parentheses)

// The library's variables.
int Lines() { return *g_curses.LINES; }
int Columns() { return *g_curses.COLS; }
WINDOW* Screen() { return *g_curses.stdscr; }

// The PC colour numbers in curses' order (PC: blue 1, red 4; curses the other way).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::int64_t MonotonicMicros() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// A terminfo string capability, empty when the terminal lacks it, without
// its padding ("$<2>" of vt100): it is written as it stands.
std::string Capability(const char* name) {
  char* s = g_curses.tigetstr(name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (char*)-1 is how terminfo says "not a string"
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string cap = s;
  for (std::size_t i; (i = cap.find("$<")) != std::string::npos;) {
    const std::size_t end = cap.find('>', i);
    if (end == std::string::npos) break;
    cap.erase(i, end - i + 1);
  }
  return cap;
}

void WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A poll timeout in milliseconds, rounded up so that a wait never ends early.
int PollMillis(std::int64_t micros) {
  return micros <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>((micros + 999) / 1000, 1 << 30));
}

void Wake(int fd) {
  char b = 1;
  ssize_t r = write(fd, &b, 1);
  (void)r;
}

void Drain(int fd) {
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

// ---- Signals -------------------------------------------------------------

// Both handlers keep errno: they interrupt code that may be about to read it.
void OnTerminate(int sig) {
  int saved_errno = errno;
  int expected = 0;
  g_terminal.signal.compare_exchange_strong(expected, sig);
  NoteExitSignal(sig);
  Wake(g_terminal.main_pipe[1]);
  Wake(g_terminal.timer_pipe[1]);
  errno = saved_errno;
}

void OnStop(int) {
  int saved_errno = errno;
  g_terminal.stop_asked.store(true);
  Wake(g_terminal.timer_pipe[1]);
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  g_terminal.continued.store(true);
  Wake(g_terminal.timer_pipe[1]);
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g_terminal.resized.store(true);
  Wake(g_terminal.timer_pipe[1]);
  Wake(g_terminal.main_pipe[1]);
  errno = saved_errno;
}

// Only async-signal-safe calls: the modes and the full-screen state are put
// back with bytes prepared at start-up, then the signal does what it does.
void OnCrash(int sig) {
  tcsetattr(g_terminal.in_fd, TCSANOW, &g_terminal.saved_modes);
  WriteAll(g_terminal.out_fd, g_terminal.crash_reset);
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallSignals() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  InstallStopHandler(OnTerminate);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, nullptr);
}

// Once the bytes that undo the full-screen modes are known.
void InstallCrashHandlers() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnCrash;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) sigaction(s, &sa, nullptr);
}

// ---- Drawing (draw_lock held) ---------------------------------------------

// Colours per background in the mode in force.
int ForegroundCount() { return g_terminal.colours == ColourMode::Full16 ? 16 : 8; }

void InitColours() {
  if (!g_curses.has_colors() || g_curses.start_color() == ERR) return;
  if (*g_curses.COLORS >= 16 && *g_curses.COLOR_PAIRS >= 128)
    g_terminal.colours = ColourMode::Full16;
  else if (*g_curses.COLORS >= 8 && *g_curses.COLOR_PAIRS >= 64)
    g_terminal.colours = ColourMode::Bold8;
  else
    return;
  int per_bg = ForegroundCount();
  // With exactly as many pairs as combinations, pair 0 becomes black on
  // black (drawn with explicit colours, not the terminal's defaults).
  g_terminal.pair_base = *g_curses.COLOR_PAIRS > 8 * per_bg ? 1 : 0;
  if (g_terminal.pair_base == 0) g_curses.assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < per_bg; ++fg)
      if (int pair = g_terminal.pair_base + bg * per_bg + fg; pair > 0)
        g_curses.init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
}

// An attribute byte in the terminal's terms.
struct CellColours {
  short fg, bg;  // curses colour numbers (fg 8-15 only with 16 colours)
  bool bold;     // a bright foreground on a terminal of fewer colours
  bool blink;
};

CellColours ColoursOf(std::uint8_t attr) {
  int fg = attr & 15;
  bool full = g_terminal.colours == ColourMode::Full16;
  return {static_cast<short>(kCursesColour[fg & 7] + (full ? (fg & 8) : 0)), kCursesColour[(attr >> 4) & 7],
          !full && (fg & 8), (attr & 128) != 0};
}

void CellToCurses(const Cell& cell, cchar_t& out) {
  wchar_t wc[2] = {static_cast<wchar_t>(kGlyph[cell.ch]), 0};
  CellColours c = ColoursOf(cell.attr);
  attr_t attrs = (c.blink ? A_BLINK : A_NORMAL) | (c.bold ? A_BOLD : A_NORMAL);
  if (!g_terminal.glyph_fits[cell.ch]) {
    // The terminal's line-drawing character (curses gives an ASCII one
    // where the terminal has none), or an ASCII one like the glyph.
    const char letter = kLineDrawing[cell.ch];
    const chtype stand_in = letter ? (*g_curses.acs_map)[static_cast<unsigned char>(letter)]
                                   : static_cast<chtype>(kAsciiLike[cell.ch]);
    wc[0] = static_cast<wchar_t>(stand_in & A_CHARTEXT);
    attrs |= stand_in & A_ATTRIBUTES;
  }
  short pair = 0;
  if (g_terminal.colours == ColourMode::Mono) {
    if (c.bg != COLOR_BLACK) attrs |= A_REVERSE;
  } else {
    pair = static_cast<short>(g_terminal.pair_base + c.bg * ForegroundCount() + c.fg);
  }
  g_curses.setcchar(&out, wc, attrs, pair, nullptr);
}

bool TooSmall() { return Lines() < kRows || Columns() < kCols; }

// The notice that asks for a larger terminal, on one terminal line.
void DrawSizeNotice(int line) {
  char notice[128];
  std::snprintf(notice, sizeof notice, " Please make the terminal at least %d x %d (now %d x %d) ", kCols,
                kRows, Columns(), Lines());
  g_curses.move(line, 0);
  g_curses.wclrtoeol(Screen());
  g_curses.wattr_set(Screen(), A_REVERSE, 0, nullptr);
  g_curses.waddnstr(Screen(), notice, Columns());
  g_curses.wattr_set(Screen(), A_NORMAL, 0, nullptr);
}

using Cells = std::array<Cell, kCols * kRows>;

// The screen row (from 0) on the top line of a terminal of fewer lines than
// the screen. The row the script is at (focus_row, from 1) stays in view;
// of the views that hold it, the one that hides the fewest rows showing
// something; of those, one that shows the clock's row (aside_row, 0 for
// none); of those, the nearest to the current one.
int ViewTop(const Cells& cells, int height, int focus_row, int aside_row) {
  const int spare = kRows - height;
  if (spare <= 0) return 0;
  const int current = g_terminal.view_top;
  int best = -1, best_score = 0;
  for (int top = std::clamp(focus_row - height, 0, spare); top <= std::clamp(focus_row - 1, 0, spare); ++top) {
    const auto hidden = [&](int r) { return r < top || r >= top + height; };
    int score = 0;  // twice the rows hidden, one more when the clock is
    for (int r = 0; r < kRows; ++r)
      if (hidden(r) && !RowShowsNothing(&cells[r * kCols])) score += 2;
    if (aside_row > 0 && hidden(aside_row - 1)) ++score;
    if (best < 0 || score < best_score ||
        (score == best_score && std::abs(top - current) < std::abs(best - current))) {
      best = top;
      best_score = score;
    }
  }
  return best;
}

// The terminal line of the size notice, -1 for none: a line below the
// screen where there is one, else the lowest line whose row shows nothing,
// never the focus line. With no such line the notice covers the last line
// (the first when the focus is there), but only on a terminal narrower than
// the screen or more than two lines short: one or two lines short, every
// row the script uses must stay reachable.
int NoticeLine(const Cells& cells, int height, int top, int focus_line) {
  if (!TooSmall()) return -1;
  if (Lines() > kRows) return Lines() - 1;
  for (int line = height - 1; line >= 0; --line)
    if (line != focus_line && RowShowsNothing(&cells[(top + line) * kCols])) return line;
  if (Columns() >= kCols && Lines() >= kRows - 2) return -1;
  return focus_line == height - 1 ? 0 : height - 1;
}

int CursesVisibility(CursorShape s) {
  switch (s) {
    case CursorShape::Hidden: return 0;
    case CursorShape::Block:
    case CursorShape::Insert: return 2;
    default: return 1;
  }
}

// The DECSCUSR style of a shape: blinking block for insert, blinking
// underline for overtype (the insert cursor is the taller one), a steady
// block while an input command waits; 0 is the terminal's own shape.
int CursorStyle(CursorShape s) {
  switch (s) {
    case CursorShape::Block: return 2;
    case CursorShape::Insert: return 1;
    case CursorShape::Overtype: return 3;
    default: return 0;
  }
}

// The DECSCUSR string of a style. Style 0 gives the cursor back to the
// terminal's own shape, where the description's reset string ("Se") may
// name a fixed one (a steady block, for tmux).
std::string CursorStyleString(int style) {
  if (g_terminal.cursor_style.empty()) return {};
  char* s =
      g_curses.tparm(g_terminal.cursor_style.c_str(), static_cast<long>(style), 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return s ? std::string(s) : std::string();
}

// Sends a cursor style when it differs from the one last sent; the
// terminal's own shape (0) is never sent unless another was.
void SendCursorStyle(int style) {
  if (g_terminal.cursor_style.empty() || style == g_terminal.shown_style) return;
  g_terminal.shown_style = style;
  WriteAll(g_terminal.out_fd, CursorStyleString(style));
}

// Draws what changed in the model since the last draw; answers whether
// anything on the terminal changed.
bool Draw() {
  if (g_terminal.ended) return false;
  Cells cells;
  int col, row, focus_row, aside_row;
  CursorShape shape;
  std::uint32_t bells;
  {
    Guard model(g_screen.lock);
    if (g_terminal.shown_valid && g_screen.generation == g_terminal.shown_generation) return false;
    g_terminal.shown_generation = g_screen.generation;
    cells = g_screen.cells;
    col = g_screen.col;
    row = g_screen.row;
    shape = g_screen.shape;
    bells = g_screen.bells;
    focus_row = g_screen.focus_row;
    aside_row = g_screen.aside_row;
  }
  // A short terminal shows the rows around the cursor while it is shown
  // (input), else around what the script wrote last.
  const int height = std::min(kRows, Lines()), width = std::min(kCols, Columns());
  if (shape != CursorShape::Hidden) focus_row = row;
  const int top = ViewTop(cells, height, focus_row, aside_row);
  const int notice = NoticeLine(cells, height, top, focus_row - 1 - top);
  if (top != g_terminal.view_top || notice != g_terminal.notice_line) {
    g_terminal.view_top = top;
    g_terminal.notice_line = notice;
    g_terminal.shown_valid = false;
  }
  const bool all = !g_terminal.shown_valid;
  const int cursor_line = row - 1 - top;
  bool cells_changed = all, away = all;  // away: a cell off the cursor's line changed
  cchar_t cc;
  for (int line = 0; line < height; ++line) {
    if (line == notice) continue;
    for (int c = 0; c < width; ++c) {
      const int i = (top + line) * kCols + c;
      Cell& old = g_terminal.shown[i];
      if (!all && cells[i].ch == old.ch && cells[i].attr == old.attr) continue;
      old = cells[i];
      CellToCurses(cells[i], cc);
      if (g_curses.wmove(Screen(), line, c) != ERR) g_curses.wadd_wch(Screen(), &cc);
      cells_changed = true;
      away = away || line != cursor_line;
    }
  }
  if (all && notice >= 0) DrawSizeNotice(notice);
  g_terminal.shown_valid = true;

  const int ccol = std::min(col, kCols);
  const bool cursor_fits = cursor_line >= 0 && cursor_line < height && cursor_line != notice && ccol <= width;
  const bool changed = cells_changed || ccol != g_terminal.shown_col || row != g_terminal.shown_row ||
                       shape != g_terminal.shown_shape;
  if (changed) {
    g_terminal.shown_col = ccol;
    g_terminal.shown_row = row;
    g_terminal.shown_shape = shape;
    const int visibility = cursor_fits ? CursesVisibility(shape) : 0;
    // Cells away from the cursor's line are drawn with the cursor hidden: a
    // visible cursor would travel to them (the clock's, say) and back.
    if (away && g_terminal.shown_visibility > 0) {
      g_curses.curs_set(0);
      g_terminal.shown_visibility = 0;
    }
    if (cursor_fits) g_curses.move(cursor_line, ccol - 1);
    g_curses.refresh();
    // Some terminals' "very visible" string does not show a hidden cursor:
    // the normal one goes first.
    if (visibility != g_terminal.shown_visibility) {
      if (visibility == 2 && g_terminal.shown_visibility <= 0) g_curses.curs_set(1);
      g_curses.curs_set(visibility);
      g_terminal.shown_visibility = visibility;
    }
    if (shape != CursorShape::Hidden) SendCursorStyle(CursorStyle(shape));
  }
  if (bells != g_terminal.shown_bells) {
    g_terminal.shown_bells = bells;
    g_curses.beep();
  }
  return changed;
}

bool Redraw() {
  Guard g(g_terminal.draw_lock);
  bool changed = Draw();
  if (changed) RecordScreen();
  return changed;
}

// Takes the terminal's size when it changed.
void TakeSize() {
  struct winsize ws {};
  if (ioctl(g_terminal.out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row != Lines() || ws.ws_col != Columns()) g_curses.resize_term(ws.ws_row, ws.ws_col);
}

// Repaints the whole terminal at its present size (draw_lock held).
void RepaintWhole() {
  if (g_terminal.ended) return;
  TakeSize();
  g_curses.erase();
  g_curses.clearok(*g_curses.curscr, TRUE);
  g_terminal.shown_valid = false;
  Draw();
}

void Resize() {
  Guard g(g_terminal.draw_lock);
  RepaintWhole();
}

// SIGTSTP: the terminal is given back as it was found and the process
// stops; when it goes on, the program's modes return and the whole screen
// is drawn anew. All of it under draw_lock, so nothing draws in between.
void Suspend() {
  Guard g(g_terminal.draw_lock);
  if (!g_terminal.ended) {
    SendCursorStyle(0);
    g_curses.curs_set(1);
    g_terminal.shown_visibility = 1;
    g_curses.endwin();
    tcsetattr(g_terminal.in_fd, TCSANOW, &g_terminal.saved_modes);
  }
  // The stop itself is the default action's, so that a process group no
  // shell can resume (an orphaned one) is not stopped at all. Sent to this
  // thread, it takes effect before pthread_kill returns: nothing is drawn
  // again until the process goes on.
  struct sigaction ours {
  }, dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  pthread_kill(pthread_self(), SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  g_terminal.continued.store(false);
  RepaintWhole();  // the first refresh after endwin restores the program's modes
}

// SIGCONT without SIGTSTP (a stop from outside): whoever had the terminal
// meanwhile may have changed its modes and its screen.
void Continue() {
  Guard g(g_terminal.draw_lock);
  if (g_terminal.ended) return;
  g_curses.reset_prog_mode();
  g_terminal.shown_visibility = -1;
  g_terminal.shown_style = -1;
  RepaintWhole();
}

// A glyph as bytes for the terminal outside curses: in its character set,
// or an ASCII character like it.
void AppendGlyph(std::string& out, std::uint8_t ch) {
  if (g_terminal.charset == Charset::Utf8) {
    AppendUtf8(out, kGlyph[ch]);
    return;
  }
  if (g_terminal.glyph_fits[ch]) {
    char bytes[MB_LEN_MAX];
    mbstate_t state{};
    const std::size_t n = wcrtomb(bytes, static_cast<wchar_t>(kGlyph[ch]), &state);
    if (n != static_cast<std::size_t>(-1)) {
      out.append(bytes, n);
      return;
    }
  }
  out += kAsciiLike[ch];
}

// The terminal's strings the printout uses.
struct PrintCapabilities {
  std::string sgr0, setaf, setab, bold, blink, rev;
  bool colours;  // setaf and setab are used
};

// The escape sequence that starts cells of an attribute in the printout.
// In colour the background 0, and the foreground 7 on it, are the
// terminal's own, so a light theme shows no black bands; without colour
// (a monochrome terminal, NO_COLOR) bright colours are bold and coloured
// backgrounds reverse video, as the screen showed them.
std::string PrintAttribute(const PrintCapabilities& p, std::uint8_t attr) {
  auto param = [](const std::string& cap, int v) {
    char* s = g_curses.tparm(cap.c_str(), static_cast<long>(v), 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
    return s ? std::string(s) : std::string();
  };
  const CellColours k = ColoursOf(attr);
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  std::string out = p.sgr0;
  if (k.bold || (!p.colours && (fg & 8))) out += p.bold;
  if (k.blink) out += p.blink;
  if (!p.colours) return bg != 0 ? out + p.rev : out;
  if (fg != 7 || bg != 0) out += param(p.setaf, k.fg);
  if (bg != 0) out += param(p.setab, k.bg);
  return out;
}

// Prints the rows that stay visible after the run (the screen as the
// script left it, then the closing banner) into the normal terminal, each
// cut at its width, so that they stay in its scrollback.
void PrintFinalScreen(int width) {
  const char* no_color = std::getenv("NO_COLOR");
  PrintCapabilities p{Capability("sgr0"),
                      Capability("setaf"),
                      Capability("setab"),
                      Capability("bold"),
                      Capability("blink"),
                      Capability("rev"),
                      false};
  p.colours = g_terminal.colours != ColourMode::Mono && !p.setaf.empty() && !p.setab.empty() &&
              !(no_color && *no_color);
  std::string out;
  for (const std::vector<Cell>& row : RowsToKeep()) {
    int attr = -1;
    const std::size_t shown = std::min(row.size(), static_cast<std::size_t>(std::max(width, 0)));
    for (std::size_t i = 0; i < shown; ++i) {
      if (row[i].attr != attr) {
        attr = row[i].attr;
        out += PrintAttribute(p, row[i].attr);
      }
      AppendGlyph(out, row[i].ch);
    }
    if (shown > 0) out += p.sgr0;
    out += "\n";
  }
  WriteAll(g_terminal.out_fd, out);
}

// Gives the terminal back: the last state drawn, the cursor's shape and
// visibility, the modes of before; then the final screen stays visible:
// printed into the terminal, or its text on standard output when that is
// not the terminal. A terminal without an alternate screen still shows the
// run's last screen: it is cleared first, so the printout is all it shows.
// Called once, with draw_lock held.
void LeaveScreen() {
  if (g_terminal.ended) return;
  Draw();
  g_terminal.ended = true;
  const int width = Columns();
  SendCursorStyle(0);
  g_curses.curs_set(1);
  g_curses.endwin();
  tcsetattr(g_terminal.in_fd, TCSANOW, &g_terminal.saved_modes);
  if (!g_terminal.alternate_screen) WriteAll(g_terminal.out_fd, g_terminal.clear);
  if (g_terminal.text_to_stdout)
    PrintScreenText();
  else
    PrintFinalScreen(width);
}

// ---- Keys (main thread) ---------------------------------------------------

// Decodes the pending bytes into keys as far as they go.
void DecodePending() {
  while (!g_terminal.pending.empty()) {
    bool final = MonotonicMicros() - g_terminal.pending_since >= g_terminal.escape_wait;
    DecodedKey k = DecodeKey(g_terminal.pending, g_terminal.sequences, final);
    if (k.status == KeyStatus::NeedMore) return;
    if (k.status == KeyStatus::Key) {
      g_terminal.keys.push_back(k.code);
      if (k.scan >= 0) g_terminal.keys.push_back(k.scan);
    }
    g_terminal.pending.erase(0, k.length);
  }
}

[[noreturn]] void EndBySignal(int sig) { Exit(128 + sig); }

// True while Ctrl-\ is a key: the script asks for keys, or did a moment ago.
bool KeysWanted() {
  return g_terminal.asking.load() > 0 || MonotonicMicros() - g_terminal.last_ask.load() < kKeyGraceMicros;
}

// Marks a stretch of asking for keys (a key read or a wait that a key ends).
struct AskingForKeys {
  AskingForKeys() {
    g_terminal.last_ask.store(MonotonicMicros());
    g_terminal.asking.fetch_add(1);
  }
  ~AskingForKeys() {
    g_terminal.last_ask.store(MonotonicMicros());
    g_terminal.asking.fetch_sub(1);
  }
};

// Ends the run (SIGINT to the main thread) if a Ctrl-\ among bytes, just
// read, is the way out: the second within a second, or one while no key is
// wanted (input_lock held).
void LookForWayOut(std::string_view bytes) {
  for (std::size_t i = bytes.find(kWayOutByte); i != std::string_view::npos;
       i = bytes.find(kWayOutByte, i + 1)) {
    const std::int64_t now = MonotonicMicros();
    const bool again = g_terminal.last_way_out != 0 && now - g_terminal.last_way_out < kWayOutRepeatMicros;
    if (again || !KeysWanted()) {
      pthread_kill(g_terminal.main_thread, SIGINT);
      return;
    }
    g_terminal.last_way_out = now;
  }
}

// Reads what standard input holds (input_lock held), never blocking: the
// other thread may have taken the bytes that poll saw. Empty at the end of
// the input, which is then marked closed. A Ctrl-\ among the bytes may be
// the way out (LookForWayOut).
std::string ReadTyped() {
  int avail = 0;
  if (ioctl(g_terminal.in_fd, FIONREAD, &avail) != 0) avail = 0;
  std::string bytes;
  if (avail <= 0) {
    struct pollfd fd = {g_terminal.in_fd, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return bytes;  // the other thread took them
    avail = 256;                             // the end of the input or a hang-up: read answers at once
  }
  bytes.resize(static_cast<std::size_t>(avail));
  ssize_t got = read(g_terminal.in_fd, bytes.data(), bytes.size());
  if (got <= 0) {
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) g_terminal.input_closed.store(true);
    return {};
  }
  bytes.resize(static_cast<std::size_t>(got));
  LookForWayOut(bytes);
  return bytes;
}

// Typed bytes in the locale's character set as UTF-8, which the key
// decoder reads; a character cut short between reads is finished by the
// next one, one that is no character is "?".
std::string LocaleToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) {
    wchar_t wc = 0;
    const std::size_t n = mbrtowc(&wc, &b, 1, &g_terminal.typed_state);
    if (n == static_cast<std::size_t>(-2)) continue;
    if (n == static_cast<std::size_t>(-1)) {
      g_terminal.typed_state = mbstate_t{};
      wc = L'?';
    }
    AppendUtf8(out, static_cast<char32_t>(wc));
  }
  return out;
}

// Waits for input (or a signal) up to the deadline (a MonotonicMicros
// value, -1 for none), reads what is there and decodes it.
void Pump(std::int64_t deadline) {
  auto take = [](const std::string& bytes) {
    if (bytes.empty()) return;
    if (g_terminal.pending.empty()) g_terminal.pending_since = MonotonicMicros();
    if (g_terminal.charset == Charset::Locale)
      g_terminal.pending += LocaleToUtf8(bytes);
    else
      g_terminal.pending += bytes;
  };
  {
    Guard in(g_terminal.input_lock);
    take(g_terminal.typed);
    g_terminal.typed.clear();
  }
  DecodePending();
  if (!g_terminal.keys.empty()) deadline = 0;
  std::int64_t now = MonotonicMicros();
  if (!g_terminal.pending.empty()) {
    std::int64_t esc = g_terminal.pending_since + g_terminal.escape_wait;
    if (deadline < 0 || esc < deadline) deadline = esc;
  }
  int timeout = deadline < 0 ? -1 : PollMillis(deadline - now);
  struct pollfd fds[2] = {{g_terminal.input_closed.load() ? -1 : g_terminal.in_fd, POLLIN, 0},
                          {g_terminal.main_pipe[0], POLLIN, 0}};
  int n = poll(fds, 2, timeout);
  if (n > 0 && (fds[1].revents & POLLIN)) Drain(g_terminal.main_pipe[0]);
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    Guard in(g_terminal.input_lock);
    take(ReadTyped());
  }
  if (int sig = g_terminal.signal.load()) EndBySignal(sig);
  if (g_terminal.resized.exchange(false)) Resize();
  DecodePending();
}

// The timer thread's look at the keyboard while the script asks for no
// key: what was typed waits in typed, and the main thread is woken for it.
void WatchTyping() {
  std::string bytes;
  {
    Guard in(g_terminal.input_lock);
    bytes = ReadTyped();
    g_terminal.typed += bytes;
  }
  if (!bytes.empty()) Wake(g_terminal.main_pipe[1]);
}

// ---- The timer thread -----------------------------------------------------

// Ticks at 18.2 Hz: the tick hook for every tick passed, then a redraw.
// While the screen keeps changing it also looks between ticks, so that a
// script's output shows within milliseconds even when it does not wait.
// Also repaints after a resize, and after a stop signal sees that the
// main thread ends the run.
void TimerLoop() {
  std::int64_t last = RealLocalMicros();
  std::int64_t signal_seen = -1;
  bool busy = true;  // the last look found changes
  while (!g_terminal.stop.load()) {
    std::int64_t now = RealLocalMicros();
    std::int64_t sleep_us = std::clamp<std::int64_t>(MicrosToNextTick(now), 1000, 60000);
    if (busy) sleep_us = std::min(sleep_us, kBusyLookMicros);
    const bool watch = !g_terminal.input_closed.load() && !KeysWanted();
    struct pollfd fds[2] = {{g_terminal.timer_pipe[0], POLLIN, 0}, {watch ? g_terminal.in_fd : -1, POLLIN, 0}};
    if (poll(fds, 2, PollMillis(sleep_us)) > 0) {
      if (fds[0].revents & POLLIN) Drain(g_terminal.timer_pipe[0]);
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) WatchTyping();
    }
    if (g_terminal.stop.load()) break;

    if (int sig = g_terminal.signal.load()) {
      std::int64_t t = MonotonicMicros();
      if (signal_seen < 0) signal_seen = t;
      if (t - signal_seen >= kStuckMicros) {
        // The main thread is stuck in a system call that no signal ends:
        // give the terminal back here and end, holding the lock so that
        // nothing draws again. Its channels are not written: the main
        // thread may be in the middle of one of them.
        g_terminal.draw_lock.lock();
        LeaveScreen();
        WriteAll(STDERR_FILENO,
                 "vano: the run did not stop within 5 seconds of the signal; "
                 "output of open channels is lost\n");
        std::_Exit(128 + sig);
      }
    }
    if (g_terminal.resized.exchange(false)) Resize();
    if (g_terminal.stop_asked.exchange(false)) Suspend();
    if (g_terminal.continued.exchange(false)) Continue();

    now = RealLocalMicros();
    DeliverTicks(last, now);
    last = now;
    busy = Redraw();
  }
}

void StopTimer() {
  if (!g_terminal.timer.joinable()) return;
  g_terminal.stop.store(true);
  Wake(g_terminal.timer_pipe[1]);
  g_terminal.timer.join();
}

// ---- The backend record -----------------------------------------------------

void TerminalFlush() { Redraw(); }

bool TerminalWait(std::int64_t deadline, bool wake_on_key) {
  std::optional<AskingForKeys> asking;
  if (wake_on_key) asking.emplace();
  for (;;) {
    if (wake_on_key && !g_terminal.keys.empty()) return true;
    std::int64_t left = deadline - RealLocalMicros();
    if (left <= 0) return wake_on_key && !g_terminal.keys.empty();
    Pump(MonotonicMicros() + left);
  }
}

bool TerminalKeyWaiting() {
  AskingForKeys asking;
  if (g_terminal.keys.empty()) Pump(0);
  return !g_terminal.keys.empty();
}

int TerminalReadKey() {
  AskingForKeys asking;
  while (g_terminal.keys.empty()) {
    if (g_terminal.input_closed.load() && g_terminal.pending.empty()) {
      Guard in(g_terminal.input_lock);
      if (g_terminal.typed.empty()) return -1;  // else the timer thread read the last keys
    }
    Pump(-1);
  }
  int k = g_terminal.keys.front();
  g_terminal.keys.pop_front();
  return k;
}

void TerminalShutdown(int) {
  StopTimer();
  Guard g(g_terminal.draw_lock);
  LeaveScreen();
}

const Backend kTerminal = {"terminal",         TerminalFlush,   RealLocalMicros, TerminalWait,
                           TerminalKeyWaiting, TerminalReadKey, TerminalShutdown};

bool MakePipe(int (&fds)[2]) {
  if (pipe(fds) != 0) return false;
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

// ESCDELAY in milliseconds, when it is a number.
std::int64_t EscapeWait() {
  const char* s = std::getenv("ESCDELAY");
  if (s == nullptr || *s < '0' || *s > '9') return kEscapeWaitMicros;
  char* end = nullptr;
  const unsigned long ms = std::strtoul(s, &end, 10);
  if (*end != 0) return kEscapeWaitMicros;
  return static_cast<std::int64_t>(std::min<unsigned long>(ms, kEscapeWaitMostMicros / 1000)) * 1000;
}

// The description to draw with. A terminal type of a family that takes the
// 16 colours (SGR 90-97 and 100-107) whose description says 8 is drawn with
// the family's 256-colour description, which differs from it only in its
// colours; any other type with its own.
std::string DescriptionFor(const char* term) {
  static constexpr std::pair<std::string_view, const char*> kFamilies[] = {
      {"xterm", "xterm-256color"},           {"xterm-debian", "xterm-256color"}, {"screen", "screen-256color"},
      {"screen-bce", "screen-256color-bce"}, {"tmux", "tmux-256color"},
  };
  for (const auto& [name, colourful] : kFamilies) {
    if (name != term) continue;
    int err = 0;
    if (g_curses.setupterm(term, g_terminal.out_fd, &err) != OK) return term;
    const int colours = g_curses.tigetnum("colors");
    g_curses.del_curterm(*g_curses.cur_term);
    if (colours != 8 || g_curses.setupterm(colourful, g_terminal.out_fd, &err) != OK) return term;
    g_curses.del_curterm(*g_curses.cur_term);
    return colourful;
  }
  return term;
}

// The character set of the run: the locale's where it is UTF-8 or another
// one the user chose (Latin-1, say); for the bare C locale, UTF-8 through
// C.UTF-8, which every terminal of today speaks. Without the C.UTF-8 files
// (a minimal container) nothing but ASCII can be written through curses:
// the terminal's line-drawing characters and ASCII stand in for the rest,
// and a notice at the end says so. Then marks the glyphs the set holds.
void ChooseCharset() {
  const char* name = std::setlocale(LC_CTYPE, "");
  const bool plain = name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
  const auto utf8 = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
  if (utf8() || (plain && std::setlocale(LC_CTYPE, "C.UTF-8") && utf8()))
    g_terminal.charset = Charset::Utf8;
  else if (!plain)
    g_terminal.charset = Charset::Locale;
  else {
    g_terminal.charset = Charset::Ascii;
    SayAtExit(
        "vano: no UTF-8 locale (C.UTF-8) is installed: glyphs beyond ASCII were drawn with "
        "the terminal's line-drawing characters or as ASCII");
  }
  for (int ch = 0; ch < 256; ++ch) {
    const wchar_t wc = static_cast<wchar_t>(kGlyph[ch]);
    char bytes[MB_LEN_MAX];
    mbstate_t state{};
    g_terminal.glyph_fits[ch] =
        g_terminal.charset == Charset::Utf8 || wc < 0x80 ||
        (g_terminal.charset == Charset::Locale && wcrtomb(bytes, wc, &state) != static_cast<std::size_t>(-1) &&
         wcwidth(wc) == 1);
  }
}

}  // namespace

bool StartTerminal(int tty, std::string& error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) {
    error = std::string("TERM is not set, so the terminal cannot be used") + kHeadlessHint;
    return false;
  }
  if (!LoadCurses(error)) {
    error += kHeadlessHint;
    return false;
  }
  FILE* in = stdin;
  FILE* out = stdout;
  if (tty >= 0) {
    in = out = fdopen(tty, "r+");
    if (out == nullptr) {
      error = "cannot use the terminal";
      return false;
    }
    g_terminal.in_fd = g_terminal.out_fd = tty;
    g_terminal.text_to_stdout = !isatty(STDOUT_FILENO);
  }
  if (tcgetattr(g_terminal.in_fd, &g_terminal.saved_modes) != 0) {
    error = "cannot read the terminal's modes";
    return false;
  }
  if (!MakePipe(g_terminal.main_pipe) || !MakePipe(g_terminal.timer_pipe)) {
    error = "cannot create a pipe";
    return false;
  }
  ChooseCharset();
  // Our handlers go in before ncurses starts, so that it installs none of its own.
  g_terminal.main_thread = pthread_self();
  InstallSignals();
  SCREEN* screen = g_curses.newterm(DescriptionFor(term).c_str(), out, in);
  if (screen == nullptr) {
    error = std::string("unknown terminal type \"") + term + "\"" + kHeadlessHint;
    return false;
  }
  g_curses.set_term(screen);
  if (Capability("cup").empty()) {
    g_curses.endwin();
    error = std::string("the terminal \"") + term + "\" cannot place its cursor" + kHeadlessHint;
    return false;
  }
  g_curses.raw();  // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys, not signals or flow control
  g_curses.noecho();
  g_curses.nonl();
  g_curses.meta(Screen(), TRUE);
  g_curses.keypad(Screen(), FALSE);
  g_curses.scrollok(Screen(), FALSE);
  g_curses.leaveok(Screen(), FALSE);
  InitColours();
  // A terminal that can change its size is asked for the screen's (xterm
  // and others that take the window operations; the rest ignore it). Its
  // answer, if any, comes as SIGWINCH.
  if (TooSmall()) {
    char ask[32];
    std::snprintf(ask, sizeof ask, "\033[8;%d;%dt", std::max(Lines(), kRows), std::max(Columns(), kCols));
    WriteAll(g_terminal.out_fd, ask);
  }

  g_terminal.alternate_screen = !Capability("smcup").empty();
  g_terminal.cursor_style = Capability("Ss");
  g_terminal.clear = Capability("clear");
  g_terminal.crash_reset =
      Capability("sgr0") + Capability("cnorm") + CursorStyleString(0) + Capability("rmcup") + "\r\n";
  InstallCrashHandlers();
  g_terminal.sequences = DefaultKeySequences();
  g_terminal.escape_wait = EscapeWait();
  for (const KeyCapability& k : KeyCapabilities()) {
    std::string s = Capability(k.name);
    if (s.size() > 1 && s[0] == 27) g_terminal.sequences.push_back({s, k.code, k.scan});
  }

  g_backend = &kTerminal;
  Redraw();
  // The stop signals reach the main thread only: one that came to the
  // timer thread would leave a system call of the main thread waiting.
  sigset_t stops, saved;
  sigemptyset(&stops);
  for (int s : StopSignals()) sigaddset(&stops, s);
  pthread_sigmask(SIG_BLOCK, &stops, &saved);
  g_terminal.timer = std::thread(TimerLoop);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return true;
}

}  // namespace platform
