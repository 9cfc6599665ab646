// The abort report: the message file "VANO.ERR" holds one code and its
// message per line; the program itself holds no message texts.
#include "engine/abort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "engine/scripts.h"
#include "engine/state.h"
#include "engine/trace.h"
#include "lang/abort.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace engine {

namespace {

// The program's own message file, for when the search finds none: beside
// the program file itself (links followed), where the build puts it, else
// in share/vano beside the program's bin directory, where the installation
// puts it. A link named after a script, anywhere, finds it too. It is the
// program's own file, not one the script names, so it is read also when
// VANO_DRIVES keeps the script's files beneath the mapped directories.
bool LoadShippedMessageFile(lang::ScriptFile& file) {
  const std::string& program = platform::g_process.program_file;
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return false;
  for (const char* place : {"VANO.ERR", "../share/vano/VANO.ERR"}) {
    const std::string shipped = program.substr(0, slash + 1) + place;
    int fd = open(shipped.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      continue;
    }
    lang::ReadScriptFile(fd, shipped, file);
    return true;
  }
  return false;
}

// The message file: searched like a script, and when none is found, the
// shipped one.
Text LookUpMessage(std::string_view code) {
  lang::ScriptFile file;
  const auto host = SearchFile("VANO.ERR");
  const bool loaded = host ? lang::LoadScriptFile(*host, file) : LoadShippedMessageFile(file);
  if (!loaded) return Text(code);
  return lang::MessageFor(file, code);
}

// One line for standard error, said once the terminal is given back, in the
// form compilers use, so that editors and logs find the place:
// "vano: /home/anna/SETUP.SCR:12: abort 5: No label of that name".
void SayAbortAtExit(std::string_view code, const Text& message) {
  std::string line = "vano: ";
  if (g_engine.file_open)
    line += platform::EscapeControls(g_engine.script_host) + ":" +
            std::to_string(LineNumberAt(g_engine.line_start)) + ": ";
  line += "abort " + platform::EscapeControls(code);
  if (message.view() != code) line += ": " + platform::Cp437ToUtf8(message.view());
  platform::SayAtExit(line);
  if (!g_run.abort_note.empty()) platform::SayAtExit(g_run.abort_note);
}

}  // namespace

void ReportAbort(std::string_view code) {
  if (g_run.aborting) platform::Exit(1);  // a failure while aborting: just end
  g_run.aborting = true;
  TraceAbort(code);
  Text message = LookUpMessage(code);
  SayAbortAtExit(code, message);
  platform::WriteText((Text("*** ABORT: ") + message.view()).view());
  platform::WriteLineEnd();
  platform::WriteText((Text("*** LINE : ") + g_line.text).view());
  platform::WriteLineEnd();
  platform::SnapshotEnd();
  g_run.cancel_all = true;
  while (g_engine.level > 0) EndLevel();
  // Any key the terminal sends continues (Shift or Ctrl alone sends none).
  platform::WriteText("*** Press any key . . .");
  platform::ReadKeyOrNone();
  platform::SetCursorShape(platform::CursorShape::Normal);
  // The window is released without being cleared: the two lines above must
  // stay readable after the run.
  g_run.window_open = false;
  platform::Exit(1);
}

}  // namespace engine
