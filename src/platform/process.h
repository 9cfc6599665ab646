// The process: its program path, its command line and its one way out.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cells.h"
#include "platform/text.h"

namespace platform {

struct ProcessInfo {
  std::string program_host_dir;  // the program file's directory (host path), as it was named
  std::string program_file;      // the program file itself, links followed (host path)
  Text program_base;             // the program file's name without directory and extension, upper-cased
  Text script_name;              // that name with the extension "SCR"
  std::string script_host;  // the top-level script named on the command line (host path); empty: searched by
                            // script_name
  std::vector<std::string> args;      // the command line words after the program name
  bool end_snapshot_written = false;  // the "end" snapshot exists
  bool output_lost = false;           // output could not be written on the way out: the exit code says so
  std::array<Cell, kCols * kRows> end_cells;  // the screen of the "end" snapshot (under g_screen.lock)
  int closing_row = 0;                        // the final screen's row where the closing banner begins, 0: none
  std::string exit_message;                   // said on standard error once the terminal is given back
  // Counts the run's writes to files and changes of names (a removal, a
  // rename, a new directory, a print command run): a script read by
  // windows and a search's kept file look again.
  std::uint64_t file_writes = 0;
};

extern ProcessInfo g_process;

// Works out the program's directory and name from argv[0] (found along the
// host PATH when it has no slash). A write to a pipe without a reader or
// beyond the file size limit fails from then on instead of ending the
// process, so that it is reported like any other failed write.
void InitProcess(int argc, char** argv);

// Under its own name the program runs the script file its first argument
// names: the file (a host path, made absolute) becomes the top-level
// script, its directory the program's directory and its name the base of
// the argument variables, as for a link of that name beside it; the
// argument itself is no longer one of the script's.
void TakeScriptFile(const std::string& host_path);

// The executable file of that name in the first directory of the host PATH
// that has one; empty when none has.
std::string FindOnHostPath(const std::string& name);
// The same along a search path of host directories separated by ":" (an
// empty entry is the current directory), of the files that accept, when
// given, answers true for.
std::string FindOnSearchPath(const std::string& name, std::string_view list,
                             bool (*accept)(const std::string&) = nullptr);

// Registers a clean-up of the shutdown path (stop the clock, close the
// channels, ...). They run in the order registered.
void AtShutdown(void (*fn)());

// The "end" snapshot: written once, before anything is cleared for the end.
// Its screen is the one that stays visible after the run.
void SnapshotEnd();

// Marks the cursor's row of the final screen as where the closing banner
// begins: its rows stay visible after the run too, below the "end" screen.
void MarkClosingLine();

// The rows that stay visible after the run: the screen as the script left
// it (the "end" snapshot; the screen now if there is none) up to its last
// row that shows something, then the final screen's closing rows. Each row
// is cut behind its last cell that shows something (a character, or a
// background colour).
std::vector<std::vector<Cell>> RowsToKeep();

// A line (or lines) for standard error, written on the way out after the
// terminal has been given back, so that it stays readable; lines said
// earlier come first. Control characters in each line are escaped
// (EscapeControls).
void SayAtExit(const std::string& line);

// A request from outside to end the run: every signal whose default action
// ends the process (SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU and the real-time
// signals), except the faults of the program's own code (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), SIGQUIT (a core image asked
// for) and SIGPIPE and SIGXFSZ (ignored). The signal handlers only note it;
// the run loop looks after every line and every long operation looks once
// a block, so the run ends through Exit with its clean-ups (channels
// written, terminal given back) and 128 + the signal, however busy the
// script is. Once one came, SIGALRM follows every second: it cuts short a
// system call begun just after the run last looked.
const std::vector<int>& StopSignals();
void NoteExitSignal(int sig);           // async-signal-safe
extern std::atomic<int> g_exit_signal;  // the stop signal that came, 0 for none
[[noreturn]] void ExitBySignal();       // ends the run with 128 + that signal
// Ends the run with 128 + the signal when one came: a look at one word,
// cheap enough for every line of a loop.
inline void PollExitSignal() {
  if (g_exit_signal.load(std::memory_order_relaxed)) [[unlikely]]
    ExitBySignal();
}
bool ExitSignalPending();  // a stop request has come (also once the way out has begun)
bool ExitInProgress();     // Exit has begun: its clean-ups are running
// Installs handler for every stop signal.
void InstallStopHandler(void (*handler)(int));
// Installs NoteExitSignal for the stop signals (the headless backend; the
// terminal backend has a handler of its own that calls it).
void InstallExitSignals();

// The one way out of the process: runs the clean-ups, writes the "exit"
// snapshot, gives the terminal back and exits with the low 8 bits of code;
// a code of 0 becomes 1 when a clean-up could not write its output.
[[noreturn]] void Exit(int code);

}  // namespace platform
