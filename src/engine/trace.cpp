// The trace file. Records are written when they are complete: a line waits
// for its substitutions until the next line or the next event.
#include "engine/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/scripts.h"
#include "engine/state.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "vars/substitute.h"

namespace engine {

// Builds a readable record of a script's run and appends it to a file. The run loop's line is
// first noted in the shared state, then collects substitutions through an observer, and is written
// when the next line, an event or the shutdown flushes it. Events reuse the noted line's place, so
// they name the line that caused them even after the script has moved on. StartTrace has to open
// the file first; until then the other calls do nothing.
TraceState g_trace;

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

int LineNumberAt(std::uint32_t pos) {
  TraceState& t = g_trace;
  ScriptFile& f = g_engine.file;
  // The line starts are kept between calls and counted again when the script or its end position
  // changes, as after a call or return.
  if (t.numbered_host != g_engine.script_host || t.numbered_size != f.end) {
    t.numbered_host = g_engine.script_host;
    t.numbered_size = f.end;
    t.line_starts.clear();
    std::uint32_t p = f.start;
    Text ignored;
    do t.line_starts.push_back(p);
    while (NextLine(f, p, false, ignored));
  }
  // Counts the starts at or before pos: with starts 0, 10 and 25, pos 10 gives 2, and so does pos
  // 12.
  auto it = std::upper_bound(t.line_starts.begin(), t.line_starts.end(), pos);
  return static_cast<int>(it - t.line_starts.begin());
}

namespace {

std::string Place(int line) {
  return platform::Cp437ToUtf8(platform::DosLastName(g_engine.script_name.view())) + ":" + std::to_string(line);
}

// The label line the script has just been positioned behind, with its place.
std::string LabelReached() {
  const std::uint32_t pos = g_engine.file.pos;
  // The position is already behind the label's line, so that line's number is one less.
  std::string out = Place(LineNumberAt(pos) - 1);
  const LabelIndex& index = g_engine.labels[g_engine.level];
  for (const LabelEntry& l : index.entries)
    if (l.pos == pos) return out + " " + platform::Cp437ToUtf8(EntryText(index, l).view());
  return out;
}

void Write(std::string_view where, std::string_view mark, std::string_view text) {
  std::string out(where);
  out += ' ';
  if (!mark.empty()) {
    out += mark;
    out += ' ';
  }
  out += text;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), g_trace.file);
}

// Writes the noted line, and its substituted form where it differs.
void FlushLine() {
  TraceState& t = g_trace;
  if (!t.pending) return;
  t.pending = false;
  Write(t.where, "", platform::Cp437ToUtf8(t.line));
  if (t.substituted != t.line) Write(t.where, "=", platform::Cp437ToUtf8(t.substituted));
}

void Event(const std::string& what) {
  if (!Tracing()) return;
  // The noted line goes out first, so its records stand before the event it caused.
  FlushLine();
  Write(g_trace.where, ">", what);
}

// A substitution made for the noted line: its result takes the place of
// the text in the substituted form, searched from where the last one ended.
void NoteSubstitution(std::string_view text, std::string_view result) {
  TraceState& t = g_trace;
  if (!t.pending || text == result || text.empty()) return;
  // For "/SET NAME %ANSWER", the text "%ANSWER" is found at 10; with "Bob" in its place, matched
  // becomes 13. Searching from there keeps a result that contains the same text from being
  // replaced again.
  std::size_t at = t.substituted.find(text, t.matched);
  if (at == std::string::npos) return;
  t.substituted.replace(at, text.size(), result);
  t.matched = at + result.size();
}

void CloseTrace() {
  if (!Tracing()) return;
  FlushLine();
  std::fclose(g_trace.file);
  // Without a file Tracing() is false, so later events and a second close do nothing.
  g_trace.file = nullptr;
}

}  // namespace

bool StartTrace(std::string& error) {
  const char* name = std::getenv("VANO_TRACE");
  if (!name || !*name) return true;
  g_trace.file = std::fopen(name, "ab");
  if (!g_trace.file) {
    error = std::string("VANO_TRACE: cannot write ") + name + ": " + std::strerror(errno);
    return false;
  }
  // The buffer has to be set before anything is written to the stream.
  std::setvbuf(g_trace.file, nullptr, _IOFBF, kBufferSize);
  std::string head = "=== run " + platform::Cp437ToUtf8(platform::g_process.script_name.view());
  for (const std::string& a : platform::g_process.args) head += " " + a;
  head += '\n';
  std::fputs(head.c_str(), g_trace.file);
  platform::AtShutdown(CloseTrace);
  vars::SetSubstitutionObserver(NoteSubstitution);
  return true;
}

void TraceLine() {
  if (!Tracing() || g_run.end_flag) return;
  TraceState& t = g_trace;
  // The previous line must be written before its place and text are overwritten below.
  FlushLine();
  t.where = Place(LineNumberAt(g_engine.line_start)) + " [" + std::to_string(g_engine.level) + "]";
  t.line = std::string(g_line.text);
  t.substituted = t.line;
  t.matched = 0;
  t.pending = true;
}

void TraceJump() {
  if (Tracing()) Event("jump to " + LabelReached());
}

void TraceLoop() {
  // Unlike a label, the loop's start is the line at the position itself, so nothing is subtracted.
  if (Tracing()) Event("loop to " + Place(LineNumberAt(g_engine.file.pos)));
}

void TraceCall() {
  if (Tracing())
    Event("call " + platform::Cp437ToUtf8(g_engine.script_name.view()) + " (level " +
          std::to_string(g_engine.level) + ")");
}

void TraceReturn() {
  if (Tracing())
    Event("return to " + Place(LineNumberAt(g_engine.file.pos)) + " (level " + std::to_string(g_engine.level) +
          ")");
}

void TraceGosub(int depth) {
  if (Tracing()) Event("gosub to " + LabelReached() + " (depth " + std::to_string(depth) + ")");
}

void TraceSubReturn(int depth) {
  if (Tracing())
    Event("return to " + Place(LineNumberAt(g_engine.file.pos)) + " (depth " + std::to_string(depth) + ")");
}

void TraceAbort(std::string_view code) {
  if (Tracing()) Event("abort " + platform::Cp437ToUtf8(code));
}

void TraceExit(std::string_view how, int code) {
  if (Tracing()) Event(std::string(how) + ", exit code " + std::to_string(code));
}

}  // namespace engine
