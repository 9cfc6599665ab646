// The trace: with VANO_TRACE=FILE, every line the run loop processes and
// every jump, call, return and abort is appended to FILE as UTF-8, one
// record a line, for authors who debug a script.
//
//   === run C:\WORK\SETUP.SCR                    a run begins
//   SETUP.SCR:12 [0] /SET NAME %ANSWER           a line as read (level 0)
//   SETUP.SCR:12 [0] = /SET NAME Bob             the same line as substituted
//   SETUP.SCR:14 [0] > jump to SETUP.SCR:30 :DONE
//
// Line numbers count from 1; the level in brackets is the script level. An
// event ("> ...") carries the place of the line that caused it. The trace
// only watches: nothing of the run changes with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TraceState {
  std::FILE* file = nullptr;               // the trace file, or none when not tracing
  std::string where;                       // "NAME:LINE [LEVEL]" of the line last noted
  std::string line;                        // that line as read (code page 437)
  std::string substituted;                 // the same line with its substitutions filled in
  std::size_t matched = 0;                 // how far into substituted the substitutions got
  bool pending = false;                    // the line is noted but not yet written
  std::string numbered_host;               // the script whose line starts are known
  std::size_t numbered_size = 0;           // its size then (a reloaded file that changed is counted afresh)
  std::vector<std::uint32_t> line_starts;  // positions of its lines, in order
};

extern TraceState g_trace;

// The number of the line that starts at pos in the running script (1 for
// the first line; one past the last line at the end of the file).
int LineNumberAt(std::uint32_t pos);

inline bool Tracing() { return g_trace.file != nullptr; }

// Opens the file VANO_TRACE names, when it is set. False, with a message in
// error, when it cannot be written.
bool StartTrace(std::string& error);

// The run loop is about to process the current line.
void TraceLine();
// A jump reached its label (the script now reads the line after it); a
// loop went back to its start.
void TraceJump();
void TraceLoop();
// A script was called and opened (the level is the new one), or a called
// script ended and its caller goes on.
void TraceCall();
void TraceReturn();
// A subroutine was entered (depth is the new one), or it returned.
void TraceGosub(int depth);
void TraceSubReturn(int depth);
void TraceAbort(std::string_view code);
void TraceExit(std::string_view how, int code);

}  // namespace engine
