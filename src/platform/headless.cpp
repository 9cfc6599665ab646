// The headless backend: the screen lives only in memory, keys come from the
// VANO_KEYS script, time is virtual (VANO_CLOCK) and advances only while the
// program waits, and snapshots of the screen go to the VANO_SCREEN_DUMP file.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>
#include <string>
#include <string_view>

#include <chrono>

#include "platform/backend.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/record.h"
#include "platform/svg.h"
#include "platform/timing.h"

namespace platform {

namespace {

struct KeyEvent {
  std::int64_t delay;  // microseconds after the previous key was read
  std::uint8_t code;   // 0-255
  bool snap_before;    // write a "snap" snapshot before delivering it
};

struct Headless {
  std::vector<KeyEvent> keys;  // the keys of VANO_KEYS, in order
  std::size_t next_key = 0;    // the first of them still to come
  std::int64_t now = 0;        // virtual local time, microseconds
  std::int64_t last_read = 0;  // when the previous key was read (or the start)
  std::string dump_path;       // VANO_SCREEN_DUMP, empty for none
  std::string svg_dir;         // VANO_SCREEN_SVG, empty for none
  int snapshots = 0;           // snapshots taken so far (they number the images)
};

Headless g_headless;

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

bool ParseSeconds(std::string_view s, std::int64_t& micros) {
  if (s.empty()) return false;
  std::int64_t whole = 0, frac = 0, scale = 1000000;
  std::size_t i = 0;
  bool digits = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    whole = whole * 10 + (s[i] - '0');
    digits = true;
    if (whole > 100000000) return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      digits = true;
      if (scale > 1) {
        scale /= 10;
        frac += (s[i] - '0') * scale;
      }
    }
  }
  if (i != s.size() || !digits) return false;
  micros = whole * 1000000 + frac;
  return true;
}

bool ParseKeys(std::string_view s, std::string& error) {
  std::int64_t delay = 0;
  bool snap = false;
  // Every key takes at least one byte of the text: one allocation holds them.
  g_headless.keys.reserve(s.size());
  auto push = [&](int code) {
    g_headless.keys.push_back({delay, static_cast<std::uint8_t>(code), snap});
    delay = 0;
    snap = false;
  };
  std::size_t i = 0;
  while (i < s.size()) {
    // An ASCII byte is its own key, the same in code page 437.
    if (static_cast<std::uint8_t>(s[i]) < 0x80 && s[i] != '<') {
      push(s[i]);
      ++i;
      continue;
    }
    if (s[i] != '<') {
      char32_t cp;
      std::size_t before = i;
      if (!DecodeUtf8(s, i, cp)) {
        error = "VANO_KEYS: not valid UTF-8 at position " + std::to_string(before + 1);
        return false;
      }
      push(CodePointToCp437(cp));
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '<') {
      push('<');
      i += 2;
      continue;
    }
    std::size_t close = s.find('>', i);
    if (close == std::string_view::npos) {
      error = "VANO_KEYS: '<' without '>' at position " + std::to_string(i + 1);
      return false;
    }
    std::string_view inner = s.substr(i + 1, close - i - 1);
    std::string up = AsciiUpper(inner);
    i = close + 1;
    if (up == "SNAP") {
      snap = true;
      continue;
    }
    if (up.rfind("WAIT:", 0) == 0) {
      std::int64_t us;
      if (!ParseSeconds(std::string_view(up).substr(5), us)) {
        error = "VANO_KEYS: bad wait <" + std::string(inner) + ">";
        return false;
      }
      delay += us;
      continue;
    }
    bool all_digits = !up.empty() && up.size() <= 3;
    for (char c : up) all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) {
      int v = std::stoi(up);
      if (v > 255) {
        error = "VANO_KEYS: key code above 255 <" + std::string(inner) + ">";
        return false;
      }
      push(v);
      continue;
    }
    if (up.size() == 3 && up[0] == 'C' && up[1] == '-' && up[2] >= 'A' && up[2] <= 'Z') {
      push(up[2] - 'A' + 1);
      continue;
    }
    if (int code, scan; FindModifiedKey(up, code, scan)) {
      push(code);
      if (scan >= 0) push(scan);
    } else {
      error = "VANO_KEYS: unknown key <" + std::string(inner) + ">";
      return false;
    }
  }
  return true;
}

// Days from 1970-01-01 of a civil date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)})
      .time_since_epoch()
      .count();
}

bool ParseClock(std::string_view s, std::int64_t& micros) {
  int y, mo, d, h, mi, se;
  char tail;
  std::string str(s);
  if (std::sscanf(str.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
    return false;
  if (str.size() != 19) return false;
  using namespace std::chrono;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || y < 1 || h > 23 || mi > 59 || se > 59 || h < 0 || mi < 0 || se < 0) return false;
  micros = (DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se) * 1000000LL;
  return true;
}

// Virtual time passes: the clock's ticks of that stretch are delivered.
// While recording they go a second at a time (for the first ten minutes
// of a wait), so that the recording shows the clock as it goes.
void Advance(std::int64_t to) {
  constexpr std::int64_t kStep = 1000000, kStepped = 600 * kStep;
  std::int64_t from = g_headless.now;
  while (to > g_headless.now) {
    std::int64_t step = to;
    if (Recording() && g_headless.now - from < kStepped) step = std::min(to, g_headless.now + kStep);
    std::int64_t before = g_headless.now;
    g_headless.now = step;
    DeliverTicks(before, step);
    RecordScreen();
  }
}

bool KeysLeft() { return g_headless.next_key < g_headless.keys.size(); }

// The next key to come (there must be one).
KeyEvent& NextKey() { return g_headless.keys[g_headless.next_key]; }

// When the next key arrives (there must be one).
std::int64_t NextArrival() { return g_headless.last_read + NextKey().delay; }

bool NextKeyArrived() { return KeysLeft() && NextArrival() <= g_headless.now; }

void SnapIfMarked() {
  if (KeysLeft() && NextKey().snap_before) {
    NextKey().snap_before = false;
    WriteSnapshot("snap");
  }
}

void HeadlessFlush() { RecordScreen(); }

std::int64_t HeadlessNow() { return g_headless.now; }

bool HeadlessWait(std::int64_t deadline, bool wake_on_key) {
  if (wake_on_key && KeysLeft()) {
    std::int64_t arrival = NextArrival();
    if (arrival <= deadline) {
      Advance(arrival);
      SnapIfMarked();
      return true;
    }
  }
  Advance(deadline);
  return false;
}

bool HeadlessKeyWaiting() {
  if (!NextKeyArrived()) return false;
  SnapIfMarked();
  return true;
}

int HeadlessReadKey() {
  if (!KeysLeft()) return -1;
  Advance(NextArrival());
  SnapIfMarked();
  int code = NextKey().code;
  ++g_headless.next_key;
  g_headless.last_read = g_headless.now;
  return code;
}

void HeadlessShutdown(int) {
  if (g_headless.dump_path.empty()) PrintScreenText();
}

const Backend kHeadless = {"headless",         HeadlessFlush,   HeadlessNow,     HeadlessWait,
                           HeadlessKeyWaiting, HeadlessReadKey, HeadlessShutdown};

std::string RowText(const std::array<Cell, kCols * kRows>& cells, int row) {
  std::string out;
  for (int c = 0; c < kCols; ++c) AppendUtf8(out, kGlyph[cells[row * kCols + c].ch]);
  return out;
}

// A relative name is taken from the directory the run starts in: the
// script's own "/CD" must not move where snapshots go.
std::string FromStartDirectory(const char* name) {
  char cwd[4096];
  if (name[0] != '/' && getcwd(cwd, sizeof cwd)) return std::string(cwd) + "/" + name;
  return name;
}

// The screenshot directory is made when missing; one that cannot take
// images is refused before the script runs.
bool StartSvgDirectory(const char* dir, std::string& error) {
  g_headless.svg_dir = FromStartDirectory(dir);
  const std::string& path = g_headless.svg_dir;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && mkdir(path.c_str(), 0777) != 0) {
    error = "VANO_SCREEN_SVG: cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  int problem = 0;
  if (stat(path.c_str(), &st) != 0 || access(path.c_str(), W_OK | X_OK) != 0)
    problem = errno;
  else if (!S_ISDIR(st.st_mode))
    problem = ENOTDIR;
  if (problem) {
    error = "VANO_SCREEN_SVG: cannot write into " + path + ": " + std::strerror(problem);
    return false;
  }
  return true;
}

// The images of an earlier run (the names this backend gives them) leave
// the directory with the first image of this run, so that it holds only
// this run's; until then the script sees the directory as it was.
void RemoveEarlierImages() {
  DIR* d = opendir(g_headless.svg_dir.c_str());
  if (!d) return;
  std::vector<std::string> earlier;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    std::size_t dash = n.find('-');
    bool numbered = dash >= 3 && dash != std::string_view::npos;
    for (std::size_t i = 0; numbered && i < dash; ++i) numbered = n[i] >= '0' && n[i] <= '9';
    std::string_view kind = numbered ? n.substr(dash + 1) : std::string_view();
    if (kind == "snap.svg" || kind == "end.svg" || kind == "exit.svg") earlier.emplace_back(n);
  }
  closedir(d);
  for (const std::string& n : earlier) unlink((g_headless.svg_dir + "/" + n).c_str());
}

void WriteSvgFile(int number, const char* kind, const std::array<Cell, kCols * kRows>& cells, int col, int row,
                  CursorShape shape) {
  char name[64];
  std::snprintf(name, sizeof name, "/%03d-%s.svg", number, kind);
  char title[64];
  std::snprintf(title, sizeof title, "VANO screen %d (%s)", number, kind);
  std::FILE* f = std::fopen((g_headless.svg_dir + name).c_str(), "wb");
  if (!f) return;
  std::string svg = ScreenSvg(cells, col, row, shape, title);
  std::fwrite(svg.data(), 1, svg.size(), f);
  std::fclose(f);
}

}  // namespace

bool StartHeadless(std::string& error) {
  const char* clock = std::getenv("VANO_CLOCK");
  if (clock && *clock) {
    if (!ParseClock(clock, g_headless.now)) {
      error = std::string("VANO_CLOCK: expected YYYY-MM-DD HH:MM:SS, got \"") + clock + "\"";
      return false;
    }
  } else {
    g_headless.now = RealLocalMicros();
  }
  g_headless.last_read = g_headless.now;
  const char* keys = std::getenv("VANO_KEYS");
  if (keys && !ParseKeys(keys, error)) return false;
  const char* dump = std::getenv("VANO_SCREEN_DUMP");
  if (dump && *dump) {
    g_headless.dump_path = FromStartDirectory(dump);
    // Snapshots are appended as the run goes; a file that cannot take them
    // would leave a run without any, so it is refused before the script runs.
    // The file itself is made by the first snapshot, not here: until then
    // the script sees its directory as it was.
    const std::string& path = g_headless.dump_path;
    bool exists = access(path.c_str(), F_OK) == 0;
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    if (dir.empty()) dir = ".";
    // A file left by an earlier run is emptied now, so that its snapshots
    // never pass for this run's, even if this run writes none.
    if (exists ? truncate(path.c_str(), 0) != 0 : access(dir.c_str(), W_OK | X_OK) != 0) {
      error = "VANO_SCREEN_DUMP: cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  const char* svg = std::getenv("VANO_SCREEN_SVG");
  if (svg && *svg && !StartSvgDirectory(svg, error)) return false;
  g_backend = &kHeadless;
  InstallExitSignals();
  return true;
}

void WriteSnapshot(const char* kind) {
  if (g_backend != &kHeadless || (g_headless.dump_path.empty() && g_headless.svg_dir.empty())) return;
  std::array<Cell, kCols * kRows> cells;
  int col, row;
  CursorShape shape;
  std::uint32_t bells;
  CopyCells(cells, col, row, shape, bells);
  if (g_headless.snapshots++ == 0 && !g_headless.svg_dir.empty()) RemoveEarlierImages();
  if (!g_headless.svg_dir.empty()) WriteSvgFile(g_headless.snapshots, kind, cells, col, row, shape);
  if (g_headless.dump_path.empty()) return;
  std::FILE* f = std::fopen(g_headless.dump_path.c_str(), "ab");
  if (!f) return;
  std::fprintf(f, "=== screen %s cursor=%d,%d bells=%u\n", kind, col, row, bells);
  for (int r = 0; r < kRows; ++r) std::fprintf(f, "%s\n", RowText(cells, r).c_str());
  std::fprintf(f, "=== attributes\n");
  static const char hex[] = "0123456789abcdef";
  for (int r = 0; r < kRows; ++r) {
    char line[kCols * 2 + 2];
    for (int c = 0; c < kCols; ++c) {
      std::uint8_t a = cells[r * kCols + c].attr;
      line[c * 2] = hex[a >> 4];
      line[c * 2 + 1] = hex[a & 15];
    }
    line[kCols * 2] = '\n';
    line[kCols * 2 + 1] = 0;
    std::fputs(line, f);
  }
  std::fclose(f);
}

void PrintScreenText() {
  std::vector<std::string> rows;
  for (const std::vector<Cell>& cells : RowsToKeep()) {
    std::string t;
    for (const Cell& c : cells) AppendUtf8(t, kGlyph[c.ch]);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    rows.push_back(t);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  for (const std::string& r : rows) std::printf("%s\n", r.c_str());
  std::fflush(stdout);
}

}  // namespace platform
