// Script files: finding a script, opening it, and the levels of called
// scripts. A script's bytes are read once when it is opened (a large one
// through a window that moves with the position); its label index is built
// in the same breath (labels.cpp), lines are served from memory
// (script_lines.cpp), and a jump is an offset change. Positions are byte
// offsets of the file.
#include "engine/scripts.h"
#include "lang/abort.h"
#include "lang/line.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/control.h"
#include "engine/run.h"
#include "engine/trace.h"
#include "io/environment.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "vars/args.h"
#include "vars/numbers.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace engine {

EngineState g_engine;

namespace {

std::uint64_t ScreenGeneration() {
  std::lock_guard<std::mutex> g(platform::g_screen.lock);
  return platform::g_screen.generation;
}

// Clears the notice row, unless nothing on the screen changed since it was
// cleared last.
void ClearRow24() {
  EngineState& e = g_engine;
  if (e.notice_clear == ScreenGeneration()) return;
  platform::DirectWrite(24, 1, std::string(80, ' '), 7);
  e.notice_clear = ScreenGeneration();
}

// Aborts with "31", noting for standard error which name was looked for
// and where; the program run under its own name without a VANO.SCR adds
// how to run a script. A search that met an entry of the name that is no
// file (a FIFO, a device, a directory) aborts with "14" and says what it
// is: it was found, but cannot be read as a script.
[[noreturn]] void ScriptNotFound(std::string_view name, const std::string& not_a_file) {
  struct stat st;
  if (!not_a_file.empty() && platform::StatHost(not_a_file, st)) {
    // Nothing is loading: the "Please Wait" of the opening would stay on
    // the screen the run leaves behind.
    ClearRow24();
    g_run.abort_note = "vano: the script " + platform::Cp437ToUtf8(name) + " is " +
                       platform::KindOfEntry(st.st_mode) + ", not a file: " + not_a_file;
    lang::Abort(lang::kScriptNotOpened);
  }
  g_run.abort_note = "vano: no script " + platform::Cp437ToUtf8(name) +
                     " in the current directory, the program's directory or PATH";
  // The abort shows the "Please Wait" the opening wrote, except to the
  // program run under its own name with nothing to run, which tells how to
  // run a script instead.
  if (g_engine.level == 0 && platform::g_process.program_base == "VANO") {
    g_run.abort_note += "\n\n" + UsageText();
    ClearRow24();
  }
  lang::Abort(lang::kScriptNotFound);
}

}  // namespace

Text WithDefaultExtension(std::string_view name) {
  Text t(name);
  if (platform::DosLastName(name).find('.') == std::string_view::npos) t += ".SCR";
  return t;
}

std::optional<std::string> SearchFile(std::string_view name, std::string* not_a_file) {
  return SearchFile(name, not_a_file, nullptr);
}

std::optional<std::string> SearchFile(std::string_view name, std::string* not_a_file, struct stat* found) {
  auto try_name = [not_a_file, found](std::string_view dos) -> std::optional<std::string> {
    auto host = platform::HostPath(dos);
    struct stat st;
    if (!host || !platform::StatHost(*host, st)) return std::nullopt;
    if (S_ISREG(st.st_mode)) {
      if (found) *found = st;
      return host;
    }
    if (not_a_file && not_a_file->empty()) *not_a_file = *host;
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
  // The program's directory is a host directory; its DOS form names it
  // (none that is too long for a text: cut, it names another directory).
  if (auto h = try_in(platform::WholeDosPath(platform::g_process.program_host_dir).value_or(Text()))) return h;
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

namespace {

// Scripts kept after they ended: a few small ones.
constexpr std::size_t kKeptScripts = 4;
constexpr std::size_t kKeptBytesMax = std::size_t{64} << 10;
// A file changed less than this long ago could change again within the
// same tick of the file system's clock and keep its stamp.
constexpr std::int64_t kStampSettleNs = 100'000'000;

// A file as st found it; not trusted when it is no regular file or
// changed too recently to tell a later change by its stamp.
FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  if (!S_ISREG(st.st_mode)) return s;
  s.id = lang::IdentityOf(st);
  s.ctime_s = st.st_ctim.tv_sec;
  s.ctime_ns = st.st_ctim.tv_nsec;
  timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return s;
  auto ns = [](std::int64_t sec, std::int64_t n) { return sec * 1'000'000'000 + n; };
  const std::int64_t latest = std::max(ns(s.id.mtime_s, s.id.mtime_ns), ns(s.ctime_s, s.ctime_ns));
  s.trusted = ns(now.tv_sec, now.tv_nsec) - latest > kStampSettleNs;
  return s;
}

// The file at host as it is now.
FileStamp StampOf(const std::string& host) {
  struct stat st;
  return platform::StatHost(host, st) ? StampOf(st) : FileStamp{};
}

// Whether the bytes read under the stamp then are still the file's now.
bool Unchanged(const FileStamp& then, const FileStamp& now) { return then.trusted && then == now; }

void TakePrepared(PreparedTable& t) {
  EngineState& e = g_engine;
  DetachScriptLine();
  t.lines = std::move(e.prepared);
  t.bits = e.prepared_bits;
  t.forms = std::move(vars::g_forms);
  e.prepared.clear();
  vars::DropForms();
}

void GivePrepared(PreparedTable& t) {
  EngineState& e = g_engine;
  DetachScriptLine();
  e.prepared = std::move(t.lines);
  e.prepared_bits = t.bits;
  vars::g_forms = std::move(t.forms);
  t = PreparedTable{};
}

// The script at host, found kept and unchanged, becomes the running one
// with its labels and prepared lines, positioned at its first line. The
// trace reads every script anew.
bool TakeKept(const std::string& host, const FileStamp& now) {
  EngineState& e = g_engine;
  if (Tracing()) return false;
  for (auto k = e.kept.begin(); k != e.kept.end(); ++k) {
    if (k->host != host || !Unchanged(k->stamp, now)) continue;
    e.file = std::move(k->file);
    e.file.pos = e.file.start;
    e.stamp = k->stamp;
    e.labels[e.level] = std::move(k->labels);
    ++e.label_epoch;
    GivePrepared(k->prepared);
    e.kept.erase(k);
    vars::CountFastRun(vars::FastRun::Call);
    return true;
  }
  return false;
}

// Keeps the running script as it ends (when it was read whole and is
// small), with the labels it ran under.
void KeepEnded(LabelIndex labels) {
  EngineState& e = g_engine;
  if (e.file.windowed || !e.stamp.trusted || e.file.bytes().size() > kKeptBytesMax) return;
  std::erase_if(e.kept, [&](const KeptScript& k) { return k.host == e.script_host; });
  if (e.kept.size() >= kKeptScripts) e.kept.pop_back();
  KeptScript k{e.script_host, e.stamp, std::move(e.file), std::move(labels), {}};
  TakePrepared(k.prepared);
  e.kept.insert(e.kept.begin(), std::move(k));
}

// Opens a script at the current level; found is its host path when the
// caller has searched for it already (found_stat what the search saw of
// it), else nullptr.
void OpenScriptAt(std::string_view name, const std::string* found, const struct stat* found_stat) {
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
    // A windowed caller keeps how its lines are read, and no bytes; a
    // whole one its bytes and prepared lines, for a return to an unchanged
    // file.
    if (e.file.windowed) {
      lang::ReleaseScriptFile(e.file);
      f.stamp = FileStamp{};
    } else {
      f.stamp = e.stamp;
      TakePrepared(f.prepared);
    }
    f.file = std::move(e.file);
    e.file = ScriptFile{};
    e.file_open = false;
  }
  e.scrambled = false;
  std::optional<std::string> searched;
  struct stat searched_stat;
  if (!found) {
    std::string not_a_file;
    searched = SearchFile(name, &not_a_file, &searched_stat);
    found_stat = &searched_stat;
    if (!searched) ScriptNotFound(name, not_a_file);
    found = &*searched;
  }
  e.script_host = *found;
  e.script_name = platform::DosPath(*found);
  if (e.script_name.empty()) e.script_name = Text(name);
  // The group is the whole file name: long names that begin alike are
  // different scripts, and "/ENDEXEC CLEAR" of one must not clear the other.
  e.group = UpperCase(platform::DosLastName(e.script_name.view()));
  vars::SetCurrentGroup(e.group.view());
  // Looked at before it is read (by the search): a change while it is
  // read shows next time.
  const FileStamp stamp = found_stat ? StampOf(*found_stat) : StampOf(e.script_host);
  const bool kept = TakeKept(e.script_host, stamp);
  if (!kept) {
    if (!lang::OpenScriptFile(e.script_host, e.file)) {
      const std::string why = std::strerror(errno);
      ClearRow24();  // nothing is loading
      g_run.abort_note = "vano: the script " + platform::Cp437ToUtf8(name) +
                         " cannot be opened: " + e.script_host + ": " + why;
      lang::Abort(lang::kScriptNotOpened);
    }
    e.stamp = e.file.windowed ? FileStamp{} : stamp;
  }
  e.file_open = true;
  if (e.level == 0) e.top_name = e.script_name;
  e.subs = std::make_unique<SubroutineStack>();
  e.scrambled = e.file.marker;
  if (!kept) {
    BuildLabelIndex();
    ForgetPreparedLines();
  }
  ClearRow24();
}

}  // namespace

void OpenScript(std::string_view name, const std::string* found) { OpenScriptAt(name, found, nullptr); }

// The level goes up only once the arguments are stored: an abort while
// storing them ("32", "33") must not end a level whose caller frame was
// never written.
void CallScript(std::string_view command_word) {
  EngineState& e = g_engine;
  if (e.level >= kMaxLevel) lang::Abort(lang::kCallTooDeep);
  Text name = UpperCase(vars::Substitute(command_word).view());
  std::string_view n = name.view();
  if (!n.empty() && n[0] == '/') n.remove_prefix(1);
  Text called = WithDefaultExtension(n);
  std::string not_a_file;
  struct stat found_stat;
  auto found = SearchFile(called.view(), &not_a_file, &found_stat);
  if (!found) ScriptNotFound(called.view(), not_a_file);
  int args = g_line.word_count - 1;
  Text prefix(n.substr(0, n.find('.')));
  if (args > 0) {
    StoreArguments(prefix.view(), 2, g_line.word_count);
    if (!vars::SetNumber(prefix.str() + "CNT", args)) lang::Abort(lang::kArgumentCountNotStored);
  }
  ++e.level;
  e.frames[e.level].arg_prefix = prefix;
  e.frames[e.level].arg_count = args > 0 ? args : 0;
  OpenScriptAt(called.view(), &*found, &found_stat);
  TraceCall();
}

void EndLevel() {
  EngineState& e = g_engine;
  // An abort ends the process anyway: its line is not substituted again,
  // since a word that made it abort would abort once more.
  bool clear = g_run.user_stop;
  if (!clear && !g_run.aborting && lang::ScriptWordCount(g_line.text) >= 2)
    clear = UpperCase(vars::SubstitutedArg(2).view()) == "CLEAR";
  if (clear) vars::ClearGroup(e.group.view());
  LabelIndex ended_labels = std::move(e.labels[e.level]);
  e.labels[e.level] = LabelIndex{};  // a later jump at this level finds no label
  ++e.label_epoch;
  if (e.level > 0) {
    if (!g_run.cancel_all) g_run.end_flag = false;
    KeepEnded(std::move(ended_labels));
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
    bool kept = false;
    if (f.file.windowed) {
      // Opened again by name, read the way it was read before.
      e.file = std::move(f.file);
      f.file = ScriptFile{};
      if (!lang::ReopenScriptFile(e.file)) lang::Abort(lang::kScriptNotOpened);
      e.file.changed = false;
    } else {
      // A whole caller whose file is as its bytes were read goes on with
      // them and with its prepared lines; else it is read again.
      const FileStamp now = StampOf(e.script_host);
      kept = !Tracing() && Unchanged(f.stamp, now);
      if (kept) {
        e.file = std::move(f.file);
        GivePrepared(f.prepared);
        vars::CountFastRun(vars::FastRun::Return);
      } else {
        f.prepared = PreparedTable{};
        if (!lang::OpenScriptFile(e.script_host, e.file)) lang::Abort(lang::kScriptNotOpened);
      }
      f.file = ScriptFile{};
      e.stamp = e.file.windowed ? FileStamp{} : now;
    }
    if (!kept) {
      // The caller's labels were read from its bytes as they were when it
      // was opened; unchanged bytes are shared with them again.
      const LabelIndex& labels = e.labels[e.level];
      if (labels.source && !e.file.windowed && *labels.source == e.file.bytes()) e.file.text = labels.source;
      ForgetPreparedLines();
    }
    e.file_open = true;
    if (!SetPosition(f.return_pos)) lang::Abort(lang::kScriptNotPositioned);
    TraceReturn();
  } else {
    g_run.user_stop = false;
  }
  // The notice row is left alone during an abort: the abort's two lines
  // may stand there.
  if (!g_run.aborting) ClearRow24();
}

// The lines read from now on are unscrambled: none prepared before holds
// (a script with the marker is read so from its start).
void CmdVano() {
  if (g_engine.scrambled) return;
  g_engine.scrambled = true;
  ForgetPreparedLines();
}

}  // namespace engine
