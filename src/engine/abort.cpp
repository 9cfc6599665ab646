// Abort reporting: the message file "VANO.ERR" holds one code and its
// message per line; the program itself holds no message texts.
#include "engine/abort.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/run.h"
#include "engine/scripts.h"
#include "engine/tokenizer.h"
#include "engine/trace.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"

namespace engine {

namespace {

// Word 2 of the first line of the message file whose word 1 is the code.
Text LookUpMessage(std::string_view code) {
  auto host = SearchFile("VANO.ERR");
  if (!host) return Text(code);
  ScriptFile file;
  if (!LoadScriptFile(*host, file)) return Text(code);
  std::uint32_t pos = file.start;
  Text line;
  while (NextLine(file, pos, false, line)) {
    if (GetWord(line.view(), 1).view() == code) return GetWord(line.view(), 2);
  }
  return Text(code);
}

}  // namespace

void Abort(std::string_view code) {
  if (g_run.aborting) platform::Exit(1);  // a failure while aborting: just end
  g_run.aborting = true;
  TraceAbort(code);
  Text message = LookUpMessage(code);
  platform::WriteText((Text("*** ABORT: ") + message.view()).view());
  platform::WriteLineEnd();
  platform::WriteText((Text("*** LINE : ") + g_run.current_line.view()).view());
  platform::WriteLineEnd();
  platform::SnapshotEnd();
  g_run.cancel_all = true;
  while (g_engine.level > 0) EndLevel();
  platform::WriteText("*** Press any key . . .");
  platform::ReadKeyOrNone();
  platform::SetCursorShape(platform::CursorShape::Normal);
  // The window is released without being cleared: the two lines above must
  // stay readable after the run.
  g_run.window_open = false;
  platform::Exit(1);
}

void FatalReadError(std::string_view host_path) {
  std::string msg = "vano: read error on " + std::string(host_path) + ": " + std::strerror(errno);
  platform::SnapshotEnd();
  std::fprintf(stderr, "%s\n", msg.c_str());
  platform::Exit(1);
}

}  // namespace engine
