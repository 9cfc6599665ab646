// The abort report: the message file "VANO.ERR" holds one code and its
// message per line; the program itself holds no message texts.
#include "engine/abort.h"

#include "engine/scripts.h"
#include "engine/state.h"
#include "engine/trace.h"
#include "lang/abort.h"
#include "platform/cells.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace engine {

namespace {

Text LookUpMessage(std::string_view code) {
  auto host = SearchFile("VANO.ERR");
  if (!host) return Text(code);
  lang::ScriptFile file;
  if (!lang::LoadScriptFile(*host, file)) return Text(code);
  return lang::MessageFor(file, code);
}

}  // namespace

void ReportAbort(std::string_view code) {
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

}  // namespace engine
