// Start-up, the run loop, the end test and the normal end.
#include "engine/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/abort.h"
#include "engine/dispatch.h"
#include "engine/hooks.h"
#include "engine/scripts.h"
#include "engine/trace.h"
#include "io/channels.h"
#include "io/environment.h"
#include "io/input.h"
#include "io/picker.h"
#include "lang/abort.h"
#include "lang/words.h"
#include "platform/backend.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "platform/record.h"
#include "screen/clock.h"
#include "screen/display.h"
#include "vars/fast_form.h"
#include "vars/numbers.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace engine {

RunState g_run;

namespace {

// One command-line word as the command tail shows it: one that holds
// blanks, quotes or parentheses comes back quoted where a quote character
// allows.
std::string TailWord(const std::string& arg) {
  std::string a = platform::Utf8ToCp437(arg);
  if (!a.empty() && a.find_first_of(" \t\"'()") == std::string::npos) return a;
  if (a.find('"') == std::string::npos) return "\"" + a + "\"";
  if (a.find('\'') == std::string::npos) return "'" + a + "'";
  return a;
}

// The argument variables are numbered with two digits.
constexpr std::size_t kMaxArguments = 99;

// Each word the shell passed is one argument, whatever characters it holds:
// the words are taken as passed, never split again from the command tail
// (a word with a blank and both quote characters could not be quoted in it).
void StoreProgramArguments() {
  const auto& args = platform::g_process.args;
  if (args.empty()) return;
  std::string tail;
  for (const std::string& a : args) tail += " " + TailWord(a);
  g_run.command_tail = Text(tail);
  SetCurrentLine(UpperCase(tail));  // the line an abort while storing shows
  const std::string base = g_run.program_base.str();
  const std::size_t count = std::min(args.size(), kMaxArguments);
  for (std::size_t k = 1; k <= count; ++k) {
    Text word = UpperCase(platform::Utf8ToCp437(args[k - 1]));
    Text name = Text(base) + vars::FormatNumberPicture("@@", static_cast<double>(k)).view();
    if (!vars::SetText(name.view(), vars::Substitute(word.view()).view()))
      lang::Abort(lang::kArgumentNotStored);
  }
  if (!vars::SetNumber(base + "CNT", static_cast<double>(count) - 1))
    lang::Abort(lang::kArgumentCountNotStored);
}

// Under its own name the program answers "--help" and "--version" itself,
// whatever scripts are at hand.
void AnswerOwnOptions() {
  const platform::ProcessInfo& p = platform::g_process;
  if (p.program_base != "VANO" || p.args.empty()) return;
  if (p.args[0] == "--help") {
    std::fputs(UsageText().c_str(), stdout);
  } else if (p.args[0] == "--version") {
    std::printf("vano %s\n", std::string(screen::kVersion).c_str());
  } else {
    return;
  }
  std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

bool IsScriptFileName(std::string_view arg) {
  return arg.find('/') != std::string_view::npos ||
         (arg.size() > 4 && UpperCase(arg.substr(arg.size() - 4)) == ".SCR");
}

// Under its own name, "vano FILE ARG..." runs FILE when it names an
// existing file. A first argument that is no such file is still the
// script file meant when it looks like one (it holds a "/" or ends in
// ".scr") or when there is no VANO.SCR to hand it to: it is refused with
// one line on standard error and exit code 2. Otherwise it is VANO.SCR's
// first argument, as always.
void TakeScriptArgument() {
  const platform::ProcessInfo& p = platform::g_process;
  if (p.program_base != "VANO" || p.args.empty()) return;
  const std::string& arg = p.args[0];
  // The directories are resolved as the kernel resolves them (a ".." after
  // a link leaves where the link leads); the last name stays as given, so
  // that a link to a script names its arguments.
  const std::size_t slash = arg.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : arg.substr(0, slash);
  char real_dir[PATH_MAX];
  const bool dir_found = realpath(dir.c_str(), real_dir) != nullptr;
  const std::string full = platform::JoinHost(real_dir, arg.substr(slash + 1));
  struct stat st;
  std::string why;
  if (arg.empty() || !dir_found || ::stat(full.c_str(), &st) != 0) {
    why = std::strerror(arg.empty() ? ENOENT : errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = "is a directory";
  } else if (!S_ISREG(st.st_mode)) {
    why = std::string("is ") + platform::KindOfEntry(st.st_mode) + ", not a script file";
  } else if (platform::DosPath(full).empty() || !platform::IsRegularFile(full)) {
    why = "lies outside the drives of VANO_DRIVES";
  } else if (access(full.c_str(), R_OK) != 0) {
    why = std::strerror(errno);
  } else {
    platform::TakeScriptFile(full);
    return;
  }
  if (!IsScriptFileName(arg) && SearchFile(p.script_name.view())) return;
  std::fprintf(stderr, "vano: %s: %s\n", platform::EscapeControls(arg).c_str(), why.c_str());
  std::exit(2);
}

// Where the documents are: installed beside the program's bin directory
// (share/doc/vano), or in the source tree the program was built from.
std::string MoreText() {
  const std::string& file = platform::g_process.program_file;
  const std::string docs = file.substr(0, file.rfind('/') + 1) + "../share/doc/vano";
  std::error_code ec;
  if (!file.empty() && std::filesystem::is_regular_file(docs + "/docs/LANGUAGE.md", ec)) {
    const std::string dir = std::filesystem::weakly_canonical(docs, ec).string();
    return "man vano, the README and the\nreference tell more: " + dir + "/README.md,\n" + dir +
           "/docs/LANGUAGE.md.\n";
  }
  return "The README and docs/LANGUAGE.md of\nthe source tree tell more.\n";
}

}  // namespace

std::string UsageText() {
  const std::string& file = platform::g_process.program_file;
  const std::string program = file.empty() ? "vano" : file;
  return "VANO " + std::string(screen::kVersion) +
         " runs text-mode scripts: presentations, menus, installation dialogues.\n"
         "\n"
         "  vano FILE [ARG...]                         runs the script FILE\n"
         "  vano --help | --version\n"
         "\n"
         "The words after FILE become the script's variables, named after FILE:\n"
         "vano hello.scr world sets HELLO01 to WORLD (upper-cased) and HELLOCNT to 0.\n"
         "A script whose first line is #!/usr/bin/env vano runs as ./hello once it\n"
         "is executable. Started under another name, the program runs the script\n"
         "named after itself: a link to it named hello runs HELLO.SCR, found in the\n"
         "current directory, the program's directory or along PATH.\n"
         "\n"
         "  ln -s " +
         program +
         " hello\n"
         "  ./hello world                              runs HELLO.SCR\n"
         "  VANO_TERM=headless VANO_KEYS='<Enter>' ./hello world\n"
         "                                             the same without a terminal\n"
         "\n"
         "In a terminal, Ctrl-\\ pressed twice within a second ends any run (exit\n"
         "code 130, files written, the terminal given back); Ctrl-C is a key.\n"
         "\n"
         "Headless runs also read VANO_CLOCK and VANO_SCREEN_DUMP; VANO_DRIVES maps\n"
         "drive letters to host directories. " +
         MoreText();
}

void Start(int argc, char** argv) {
  lang::SetAbortHandler(ReportAbort);
  FillHandlerHooks();
  vars::SetPicker(io::PickFile);
  platform::InitProcess(argc, argv);
  AnswerOwnOptions();
  std::string error;
  if (!platform::InitDrives(error)) {
    std::fprintf(stderr, "vano: %s\n", platform::EscapeControls(error).c_str());
    std::exit(2);
  }
  io::InitEnvironment();
  TakeScriptArgument();
  if (!StartTrace(error) || !platform::StartRecording(error) || !platform::StartBackend(error)) {
    std::fprintf(stderr, "vano: %s\n", platform::EscapeControls(error).c_str());
    std::exit(2);
  }
  vars::Init();
  lang::ResetDelimiter();
  platform::AtShutdown(screen::StopClock);
  // A way out other than the normal end leaves files opened with a backup
  // as they were (Finish and "/HALT" close the channels themselves).
  platform::AtShutdown([] { io::CloseAllChannels(false); });
  vars::CountFastRunsAtEnd();

  platform::SetAttr(7);
  platform::ClearScreen();
  g_run.home = platform::CurrentDirectory();
  g_run.home_host = platform::CurrentHostDirectory();
  g_run.program_base = platform::g_process.program_base;
  StoreProgramArguments();
  screen::SetTextColours(7, 0);
  screen::InitPresentation();
  platform::SetCursorShape(platform::CursorShape::Hidden);
  platform::SetWindow({1, 1, platform::kCols, platform::kRows});
  platform::ClearWindow();
  g_run.window_open = true;
  // The loop stack, stop label, flags and exit code start at their records'
  // defaults; the current line held the command tail until now.
  SetCurrentLine(Text());
  io::InitChannels();
  io::InitInput();
}

bool EndTest() {
  if (!g_run.end_flag) return true;
  if (!g_run.user_stop) {
    EndLevel();
    return !g_run.end_flag;
  }
  while (g_engine.stop_label.empty() && g_engine.level > 0) EndLevel();
  if (!g_engine.stop_label.empty()) {
    Text label = g_engine.stop_label;
    if (!LookupLabel(label.view(), label.view())) lang::Abort(lang::kNoLabel);
    TraceJump();
    g_run.end_flag = false;
    g_run.user_stop = false;
    return true;
  }
  return false;
}

void RunScript(std::string_view name) {
  const std::string& named = platform::g_process.script_host;
  OpenScript(name, named.empty() ? nullptr : &named);
  for (;;) {
    if (g_run.redispatch) {
      g_run.redispatch = false;
    } else {
      ReadLine();
    }
    if (Tracing()) TraceLine();
    switch (g_line.text[0]) {
      case '/': Dispatch(); break;
      case ':':
      case '*': break;
      default: UseShownForm(); screen::ShowTextLine(g_line.text, g_line.delimiter);
    }
    if (g_run.end_flag && !EndTest()) break;
    platform::PollExitSignal();
  }
}

void EraseFullScreenWindow() {
  if (!g_run.window_open) return;
  g_run.window_open = false;
  platform::SetWindow({1, 1, platform::kCols, platform::kRows});
  platform::SetAttr(7);
  platform::ClearWindow();
}

void Finish() {
  TraceExit("end", g_run.exit_code);
  platform::SnapshotEnd();
  screen::StopClock();
  EraseFullScreenWindow();
  g_engine.file = ScriptFile{};
  g_engine.file_open = false;
  vars::ClearAll();
  g_engine.subs.reset();
  platform::SetWindow({1, 1, platform::kCols, platform::kRows});
  platform::ClearScreen();
  // The cleared screen is a new page: a full page of the script's lines
  // must not hold the banner back behind a page prompt.
  screen::g_presentation.line_counter = 0;
  platform::WriteLineEnd();
  // The banner's rows stay visible after the run, below the script's screen.
  platform::MarkClosingLine();
  // The banner's own mark-up is split with the blank, whatever delimiter
  // the script left in force.
  screen::ShowTextLine((Text("\xAF"
                             "c 14 1\xAEVANO\xAFgy\xAE:\xAF#\xAE ") +
                        g_engine.top_name.view() + " Complete!")
                           .view(),
                       lang::kBlank);
  platform::SetCursorShape(platform::CursorShape::Normal);
  io::CloseAllChannels(true);
  platform::Exit(g_run.exit_code);
}

}  // namespace engine
