// Backends: the headless screen and the real terminal.
//
// A backend is a record of functions chosen once at start-up. It shows the
// screen model, delivers keys, tells the time and waits. Everything above
// the platform reaches it only through the keyboard and timing functions,
// so virtual time needs no special cases anywhere else.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct Backend {
  const char* name;       // "headless", "terminal" or "web"
  void (*flush)();        // show the model's changed cells
  std::int64_t (*now)();  // local time, microseconds since 1970-01-01 local
  // Waits until the deadline (a now() value) or, when wake_on_key is set,
  // until a key is waiting. Answers true when a key is waiting.
  bool (*wait)(std::int64_t deadline, bool wake_on_key);
  bool (*key_waiting)();            // a key can be read without waiting
  int (*read_key)();                // one code 0-255, waiting; -1: no keys will ever come
  void (*shutdown)(int exit_code);  // give the terminal back, show what must stay visible
};

extern const Backend* g_backend;

// The real local time, microseconds since 1970-01-01 local (the "now" of a
// terminal run, and the start of a headless run without VANO_CLOCK).
std::int64_t RealLocalMicros();

// Chooses and starts the backend: headless when VANO_TERM is "headless" or
// there is no terminal; the terminal on standard input and output, or on
// the controlling terminal when either is redirected. Answers false, with a message
// in error, when the environment is unusable (a malformed VANO_KEYS or
// VANO_CLOCK, a terminal that cannot be initialised).
bool StartBackend(std::string& error);

// The headless backend's own entry points.
bool StartHeadless(std::string& error);
// Appends a snapshot of the model to the dump file, if there is one.
void WriteSnapshot(const char* kind);
// Called by the headless backend when the dump is not a file: prints the
// text of the rows that stay visible after the run (RowsToKeep).
void PrintScreenText();

// The terminal backend (ncursesw), on standard input and output, or with a
// tty descriptor (not -1) on that terminal; standard output, when it is no
// terminal, then gets the text of the final screen at the end.
bool StartTerminal(int tty, std::string& error);

// The web backend (the WebAssembly build): the screen drawn by the page's
// terminal emulator, keys typed into it, the browser's clock.
bool StartWeb(std::string& error);

}  // namespace platform
