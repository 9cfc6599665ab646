// Script files in memory. A script's bytes are read once when it is opened;
// its label index is built in the same breath, lines are served from memory,
// and a jump is an offset change. Positions are byte offsets of the file.
#include "engine/scripts.h"

#include "engine/control.h"
#include "engine/run.h"
#include "engine/trace.h"
#include "io/environment.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "vars/numbers.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace engine {

EngineState g_engine;

namespace {

void ClearRow24() { platform::DirectWrite(24, 1, std::string(80, ' '), 7); }

// Aborts with "31", noting for standard error which name was looked for
// and where; the program run under its own name without a VANO.SCR adds
// how to run a script.
[[noreturn]] void ScriptNotFound(std::string_view name) {
  g_run.abort_note = "vano: no script " + platform::Cp437ToUtf8(name) +
                     " in the current directory, the program's directory or PATH";
  if (g_engine.level == 0 && platform::g_process.program_base == "VANO") g_run.abort_note += "\n\n" + UsageText();
  // Nothing is loading: the "Please Wait" of the opening would stay on the
  // screen the run leaves behind.
  ClearRow24();
  lang::Abort("31");
}

// The file name part of a DOS or host path.
std::string_view BaseName(std::string_view p) {
  std::size_t cut = p.find_last_of("\\/:");
  return cut == std::string_view::npos ? p : p.substr(cut + 1);
}

}  // namespace

Text WithDefaultExtension(std::string_view name) {
  Text t(name);
  std::size_t slash = name.find_last_of("\\/");
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) t += ".SCR";
  return t;
}

std::optional<std::string> SearchFile(std::string_view name) {
  auto try_name = [](std::string_view dos) -> std::optional<std::string> {
    auto host = platform::HostPath(dos);
    if (host && platform::IsRegularFile(*host)) return host;
    return std::nullopt;
  };
  // The name appended to a directory, a "\\" added where missing.
  auto try_in = [&](std::string_view dir) -> std::optional<std::string> {
    if (dir.empty()) return std::nullopt;
    Text full(dir);
    if (full.back() != '\\') full += "\\";
    full += name;
    return try_name(full);
  };
  if (auto h = try_name(name)) return h;
  // The program's directory is a host directory; its DOS form names it.
  if (auto h = try_in(platform::DosPath(platform::g_process.program_host_dir))) return h;
  std::string_view p = io::EnvValue("PATH");
  std::size_t i = 0;
  while (i <= p.size()) {
    std::size_t end = p.find(';', i);
    if (end == std::string_view::npos) end = p.size();
    std::string_view dir = p.substr(i, end - i);
    i = end + 1;
    if (auto h = try_in(dir)) return h;
  }
  return std::nullopt;
}

std::uint32_t CurrentPosition() { return g_engine.file.pos; }

bool SetPosition(std::uint32_t pos) {
  if (!g_engine.file_open || pos > g_engine.file.bytes.size()) return false;
  g_engine.file.pos = pos;
  return true;
}


namespace {

// Opens a script at the current level; found is its host path when the
// caller has searched for it already, else nullptr.
void OpenScriptAt(std::string_view name, const std::string* found) {
  EngineState& e = g_engine;
  ClearRow24();
  platform::DirectWrite(24, 2, "Please Wait", 112);
  g_run.end_flag = false;
  if (e.level > 0) {
    CallerFrame& f = e.frames[e.level];
    f.caller_name = e.script_name;
    f.caller_host = e.script_host;
    f.return_pos = e.file.pos;
    f.stop_label = Text(e.stop_label.view().substr(0, std::min<std::size_t>(80, e.stop_label.size())));
    f.subs = std::move(e.subs);
    f.scrambled = e.scrambled;
    f.group = e.group;
    e.stop_label.clear();
    e.file = ScriptFile{};
    e.file_open = false;
  }
  e.scrambled = false;
  std::optional<std::string> searched;
  if (!found) {
    searched = SearchFile(name);
    if (!searched) ScriptNotFound(name);
    found = &*searched;
  }
  e.script_host = *found;
  e.script_name = platform::DosPath(*found);
  if (e.script_name.empty()) e.script_name = Text(name);
  // The group is the whole file name: long names that begin alike are
  // different scripts, and "/ENDEXEC CLEAR" of one must not clear the other.
  e.group = UpperCase(BaseName(e.script_name.view()));
  vars::SetCurrentGroup(e.group.view());
  if (!lang::LoadScriptFile(e.script_host, e.file)) lang::Abort("14");
  e.file_open = true;
  if (e.level == 0) e.top_name = e.script_name;
  e.subs = std::make_unique<SubroutineStack>();
  e.scrambled = e.file.marker;
  GetLabel();
  ClearRow24();
}

}  // namespace

void OpenScript(std::string_view name) { OpenScriptAt(name, nullptr); }

void ReadLine() {
  EngineState& e = g_engine;
  Text line;
  e.line_start = e.file.pos;
  if (!e.file_open || !lang::NextLine(e.file, e.file.pos, e.scrambled, line)) {
    g_run.end_flag = true;
    g_run.current_line = Text("*");
    return;
  }
  g_run.end_flag = false;
  g_run.current_line = line;
}

void GetLabel() {
  EngineState& e = g_engine;
  std::vector<Label>& index = e.labels[e.level];
  index.clear();
  std::uint32_t pos = e.file.start;
  Text line;
  while (lang::NextLine(e.file, pos, e.scrambled, line)) {
    if (!line.empty() && line[0] == ':')
      index.push_back({UpperCase(lang::TrimBlanksAndControls(line.view())), pos});
  }
  e.file.pos = e.file.start;
}

bool LookupLabel(std::string_view a, std::string_view b) {
  EngineState& e = g_engine;
  if (!e.file_open) return false;
  const std::uint32_t here = e.file.pos;
  const Label* first = nullptr;
  const Label* target = nullptr;
  for (const Label& l : e.labels[e.level]) {
    if (l.text.view() != a && l.text.view() != b) continue;
    if (!first) first = &l;
    if (l.pos > here) {
      target = &l;
      break;
    }
  }
  bool forward = target != nullptr;
  if (!target) target = first;
  if (!target || !SetPosition(target->pos)) return false;
  if (forward) {
    auto& loops = e.loops;
    while (!loops.empty() && (loops.back().end < target->pos || loops.back().start > target->pos))
      loops.pop_back();
  }
  return true;
}

// The level goes up only once the arguments are stored: an abort while
// storing them ("32", "33") must not end a level whose caller frame was
// never written.
void CallScript() {
  EngineState& e = g_engine;
  if (e.level >= kMaxLevel) lang::Abort("34");
  Text name = UpperCase(vars::Substitute(g_run.command_word.view()).view());
  std::string_view n = name.view();
  if (!n.empty() && n[0] == '/') n.remove_prefix(1);
  Text called = WithDefaultExtension(n);
  auto found = SearchFile(called.view());
  if (!found) ScriptNotFound(called.view());
  int args = g_run.word_count - 1;
  Text prefix(n.substr(0, n.find('.')));
  if (args > 0) {
    StoreArguments(prefix.view(), 2, g_run.word_count);
    if (!vars::SetNumber(prefix.str() + "CNT", args)) lang::Abort("33");
  }
  ++e.level;
  e.frames[e.level].arg_prefix = prefix;
  e.frames[e.level].arg_count = args > 0 ? args : 0;
  OpenScriptAt(called.view(), &*found);
  TraceCall();
}

void EndLevel() {
  EngineState& e = g_engine;
  // An abort ends the process anyway: its line is not substituted again,
  // since a word that made it abort would abort once more.
  bool clear = g_run.user_stop;
  if (!clear && !g_run.aborting && ScriptWordCount(g_run.current_line.view()) >= 2)
    clear = UpperCase(SubstitutedArg(2).view()) == "CLEAR";
  if (clear) vars::ClearGroup(e.group.view());
  e.labels[e.level].clear();  // a later jump at this level finds no label
  if (e.level > 0) {
    if (!g_run.cancel_all) g_run.end_flag = false;
    e.file = ScriptFile{};
    e.file_open = false;
    CallerFrame& f = e.frames[e.level];
    if (f.arg_count > 0) RemoveArguments(f.arg_prefix.view(), f.arg_count);
    e.script_name = f.caller_name;
    e.script_host = f.caller_host;
    e.group = f.group;
    vars::SetCurrentGroup(e.group.view());
    e.stop_label = f.stop_label;
    e.scrambled = f.scrambled;
    e.subs = std::move(f.subs);
    --e.level;
    if (!lang::LoadScriptFile(e.script_host, e.file)) lang::Abort("14");
    e.file_open = true;
    if (!SetPosition(f.return_pos)) lang::Abort("30");
    TraceReturn();
  } else {
    g_run.user_stop = false;
  }
  // The notice row is left alone during an abort: the abort's two lines
  // may stand there.
  if (!g_run.aborting) ClearRow24();
}

void CmdVano() { g_engine.scrambled = true; }

}  // namespace engine
