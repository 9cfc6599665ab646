// The program path, the clean-ups and the exit.
#include "platform/process.h"
#include "platform/record.h"

#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/cp437.h"

namespace platform {

ProcessInfo g_process;

namespace {

std::vector<void (*)()>& Cleanups() {
  static std::vector<void (*)()> list;
  return list;
}

bool IsExecutableFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

// The program file, links followed. The kernel's name for it has them
// followed already (one system call, where resolving it again takes one a
// component); a file deleted since its start, or out of this process's
// reach, has no name to give.
std::string ProgramFileName() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0 || buf[0] != '/') return {};
  buf[n] = '\0';
  const std::string_view name(buf, static_cast<std::size_t>(n));
  if (name.ends_with(" (deleted)") && access(buf, F_OK) != 0) return {};
  return std::string(name);
}

// The base of the argument variables and the script's name, from a file name.
void NameScript(const std::string& file_name) {
  std::string cp = Utf8ToCp437(file_name);
  std::size_t dot = cp.rfind('.');
  std::string stem = dot == std::string::npos ? cp : cp.substr(0, dot);
  g_process.program_base = UpperCase(stem);
  g_process.script_name = UpperCase(stem + ".SCR");
}

}  // namespace

std::string FindOnHostPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return path ? FindOnSearchPath(name, path) : std::string();
}

std::string FindOnSearchPath(const std::string& name, std::string_view p, bool (*accept)(const std::string&)) {
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string full(p.substr(start, end - start));
    if (full.empty()) full = ".";
    full += '/';
    full += name;
    if (IsExecutableFile(full) && (!accept || accept(full))) return full;
    start = end + 1;
  }
  return {};
}

void InitProcess(int argc, char** argv) {
  std::string arg0 = argc > 0 && argv[0] ? argv[0] : "vano";
  std::string path = arg0;
  if (arg0.find('/') == std::string::npos) {
    std::string found = FindOnHostPath(arg0);
    if (!found.empty()) path = found;
  }
  std::size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char resolved[4096];
  if (realpath(dir.c_str(), resolved)) dir = resolved;
  g_process.program_host_dir = dir;
  g_process.program_file = ProgramFileName();

  NameScript(base);
  for (int i = 1; i < argc; ++i) g_process.args.emplace_back(argv[i]);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void TakeScriptFile(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  g_process.script_host = host_path;
  g_process.program_host_dir = slash == 0 ? "/" : host_path.substr(0, slash);
  NameScript(host_path.substr(slash + 1));
  g_process.args.erase(g_process.args.begin());
}

std::atomic<int> g_exit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

// A system call begun just after the run last looked is not cut short by
// the signal: SIGALRM, itself a stop signal, comes every second from then
// on and cuts it short.
void NoteExitSignal(int sig) {
  int none = 0;
  g_exit_signal.compare_exchange_strong(none, sig);
  alarm(1);
}

void ExitBySignal() {
  SnapshotEnd();
  Exit(128 + g_exit_signal.load(std::memory_order_relaxed));
}

bool ExitSignalPending() { return g_exit_signal.load(std::memory_order_relaxed) != 0; }

namespace {
bool g_exiting = false;  // Exit has begun (the main thread's)
}  // namespace

bool ExitInProgress() { return g_exiting; }

const std::vector<int>& StopSignals() {
  static const std::vector<int> list = [] {
    std::vector<int> v = {SIGHUP,    SIGINT,  SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM,
                          SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGXCPU};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) v.push_back(s);
    return v;
  }();
  return list;
}

void InstallStopHandler(void (*handler)(int)) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;
  for (int s : StopSignals()) sigaction(s, &sa, nullptr);
}

void InstallExitSignals() { InstallStopHandler(NoteExitSignal); }

void AtShutdown(void (*fn)()) { Cleanups().push_back(fn); }

void SnapshotEnd() {
  if (g_process.end_snapshot_written) return;
  {
    std::lock_guard<std::mutex> model(g_screen.lock);
    g_process.end_cells = g_screen.cells;
    g_process.end_snapshot_written = true;
  }
  WriteSnapshot("end");
}

void MarkClosingLine() { g_process.closing_row = CursorRow(); }

namespace {

// A cell shows something unless it holds a blank or NUL on a black
// background: ch & 0xDF is 0 for exactly those two characters.
unsigned Shown(const Cell& c) { return (c.ch & 0xDFu) | (c.attr & 0x70u); }

// Where a row ends: the position after its last cell that shows something,
// 0 for a row that shows nothing.
int RowEnd(const Cell* row) {
  if (RowShowsNothing(row)) return 0;
  int end = kCols;
  while (!Shown(row[end - 1])) --end;
  return end;
}

// Rows first_row .. 25 of a screen (counted from 1) up to the last one that
// shows something, each cut behind its last such cell.
void AppendRows(const std::array<Cell, kCols * kRows>& cells, int first_row,
                std::vector<std::vector<Cell>>& out) {
  int last_row = kRows;
  while (last_row >= first_row && RowShowsNothing(&cells[(last_row - 1) * kCols])) --last_row;
  for (int r = first_row; r <= last_row; ++r) {
    const Cell* row = &cells[(r - 1) * kCols];
    out.emplace_back(row, row + RowEnd(row));
  }
}

}  // namespace

// The rows are taken under the model's lock, straight from the screens:
// no copy of either.
std::vector<std::vector<Cell>> RowsToKeep() {
  std::vector<std::vector<Cell>> rows;
  std::lock_guard<std::mutex> model(g_screen.lock);
  const bool have_end = g_process.end_snapshot_written;
  AppendRows(have_end ? g_process.end_cells : g_screen.cells, 1, rows);
  if (have_end && g_process.closing_row > 0) AppendRows(g_screen.cells, g_process.closing_row, rows);
  return rows;
}

// Each line is escaped on its own: a name in it cannot steer the terminal.
void SayAtExit(const std::string& line) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find('\n', start);
    g_process.exit_message += EscapeControls(std::string_view(line).substr(start, end - start)) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void Exit(int code) {
  if (!g_exiting) {
    g_exiting = true;
    for (auto fn : Cleanups()) fn();
    WriteSnapshot("exit");
    FinishRecording();
    if (g_backend) g_backend->shutdown(code);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      SayAtExit("vano: standard output could not be written");
      g_process.output_lost = true;
    }
    if (g_process.output_lost && code == 0) code = 1;
    std::fputs(g_process.exit_message.c_str(), stderr);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code & 0xFF);
}

}  // namespace platform
