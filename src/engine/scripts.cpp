// Script files. A script's bytes are read once when it is opened (a large
// one through a window that moves with the position); its label index is
// built in the same breath, lines are served from memory, and a jump is an
// offset change. Positions are byte offsets of the file.
#include "engine/scripts.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "engine/control.h"
#include "engine/run.h"
#include "engine/trace.h"
#include "io/environment.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "vars/numbers.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace engine {

EngineState g_engine;

namespace {

void ClearRow24() { platform::DirectWrite(24, 1, std::string(80, ' '), 7); }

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

std::optional<std::string> SearchFile(std::string_view name, std::string* not_a_file) {
  auto try_name = [not_a_file](std::string_view dos) -> std::optional<std::string> {
    auto host = platform::HostPath(dos);
    struct stat st;
    if (!host || !platform::StatHost(*host, st)) return std::nullopt;
    if (S_ISREG(st.st_mode)) return host;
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

std::uint32_t CurrentPosition() { return g_engine.file.pos; }

namespace {

// The bytes of a line that the run loop copies straight from the window.
constexpr std::uint32_t kLineHeld = platform::kTextMax + 1;

// The line at pos of a windowed script is read next: the window moves to
// it, and finds out whether the file still reaches it. A change of the
// file found on the way is taken by the next ReadLine (the line running
// now, and its fast form, were made before it).
[[gnu::noinline]] bool HoldLine(std::uint32_t pos) { return lang::HoldBytes(g_engine.file, pos, kLineHeld); }

}  // namespace

bool SetPosition(std::uint32_t pos) {
  EngineState& e = g_engine;
  if (e.file.windowed && !HoldLine(pos)) return false;
  if (!e.file_open || pos > e.file.end) return false;
  e.file.pos = pos;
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
    // A windowed caller keeps how its lines are read, and no bytes.
    if (e.file.windowed) {
      lang::ReleaseScriptFile(e.file);
      f.file = std::move(e.file);
    }
    e.file = ScriptFile{};
    e.file_open = false;
  }
  e.scrambled = false;
  std::optional<std::string> searched;
  if (!found) {
    std::string not_a_file;
    searched = SearchFile(name, &not_a_file);
    if (!searched) ScriptNotFound(name, not_a_file);
    found = &*searched;
  }
  e.script_host = *found;
  e.script_name = platform::DosPath(*found);
  if (e.script_name.empty()) e.script_name = Text(name);
  // The group is the whole file name: long names that begin alike are
  // different scripts, and "/ENDEXEC CLEAR" of one must not clear the other.
  e.group = UpperCase(BaseName(e.script_name.view()));
  vars::SetCurrentGroup(e.group.view());
  if (!lang::OpenScriptFile(e.script_host, e.file)) lang::Abort(lang::kScriptNotOpened);
  e.file_open = true;
  if (e.level == 0) e.top_name = e.script_name;
  e.subs = std::make_unique<SubroutineStack>();
  e.scrambled = e.file.marker;
  BuildLabelIndex();
  ForgetPreparedLines();
  ClearRow24();
}

}  // namespace

void OpenScript(std::string_view name, const std::string* found) { OpenScriptAt(name, found); }

namespace {

constexpr int kPreparedBitsMin = 6;
constexpr int kPreparedBitsMax = 15;

constexpr std::size_t kPreparedWays = 4;  // slots a line may take, from its home slot on

// The slot of a position: the one of its four that holds it, else a free
// one of them, else one of them chosen by the position. The home slot is
// the top bits of the position's product with a large odd number, so that
// nearby lines spread over the slots.
PreparedLine& SlotOf(std::uint32_t pos) {
  EngineState& e = g_engine;
  const std::size_t mask = e.prepared.size() - 1;
  const std::size_t home = (pos * 2654435761u) >> (32 - e.prepared_bits);
  PreparedLine* free = nullptr;
  for (std::size_t k = 0; k < kPreparedWays; ++k) {
    PreparedLine& slot = e.prepared[(home + k) & mask];
    if (slot.pos == pos) return slot;
    if (!free && slot.pos == PreparedLine::kNone) free = &slot;
  }
  return free ? *free : e.prepared[(home + pos % kPreparedWays) & mask];
}

}  // namespace

void ForgetPreparedLines() {
  EngineState& e = g_engine;
  g_run.prepared = nullptr;
  g_form = {};
  int bits = kPreparedBitsMin;
  while (bits < kPreparedBitsMax && (std::uint32_t{1} << bits) < 2 * std::uint64_t{e.labels[e.level].lines}) ++bits;
  e.prepared_bits = bits;
  e.prepared.assign(std::size_t{1} << bits, PreparedLine{});
  e.forms.clear();
  e.free_forms.clear();
}

void ReadLine() {
  EngineState& e = g_engine;
  const std::uint32_t pos = e.line_start = e.file.pos;
  if (!e.file_open || pos >= e.file.end) {
    // A windowed script read to its end may have grown since.
    const bool grown = e.file_open && e.file.windowed && HoldLine(pos) && pos < e.file.end;
    if (!grown) {
      g_run.end_flag = true;
      SetCurrentLine(Text("*"));
      return;
    }
  }
  PreparedLine* slot = &SlotOf(pos);
  // A first line "#!" (the interpreter line of a script run as a program)
  // is a comment, and is never prepared as it stands.
  const bool shebang = pos == e.file.start && e.file.shebang;
  bool known = slot->pos == pos && slot->scrambled == e.scrambled && !shebang;
  if (known && slot->direct) {
    // The line's bytes go straight to the current line.
    g_run.current_line.assign(std::string_view(e.file.text->data() + pos, slot->size));
  } else if (known && e.file.windowed && !e.file.utf8 && !e.scrambled &&
             (lang::WindowHolds(e.file, pos, slot->size) || lang::HoldBytes(e.file, pos, slot->size)) &&
             !e.file.changed) {
    // A windowed script's line as it stands: from the window, once it holds
    // the line and the file is as it was.
    g_run.current_line.assign(lang::HeldBytes(e.file, pos, slot->size));
  } else {
    Text line;
    std::uint32_t p = pos;
    lang::NextLine(e.file, p, e.scrambled, line);
    if (shebang) line = Text("*");
    if (e.file.changed) {
      // A load found the file changed: the line was read as the file now
      // is, and nothing prepared from the old bytes holds.
      e.file.changed = false;
      ForgetPreparedLines();
      known = false;
      slot = &SlotOf(pos);
    }
    if (!known) {
      ReleaseForm(*slot);
      *slot = PreparedLine{};
      slot->pos = pos;
      slot->next = p;
      slot->size = static_cast<std::uint8_t>(line.size());
      slot->direct = !e.file.utf8 && !e.scrambled && !e.file.windowed && !shebang;
      slot->scrambled = e.scrambled;
    }
    g_run.current_line = line;
  }
  e.file.pos = slot->next;
  g_run.words_split = false;
  g_run.end_flag = false;
  g_run.prepared = slot;
  g_form = {};
}

namespace {

// The text a label line is looked up by: trimmed and upper-cased.
Text LabelText(const Text& line) { return UpperCase(lang::TrimBlanksAndControls(line.view())); }

std::uint32_t LabelHash(std::string_view text) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
}

}  // namespace

Text EntryText(const LabelIndex& index, const LabelEntry& entry) {
  std::uint32_t pos = entry.line;
  Text line;
  if (index.source) {
    lang::NextLine(*index.source, index.utf8, pos, index.scrambled, line);
  } else {
    // A windowed script's label line is read from its file as it now is
    // (read as UTF-8 or not as it was when the index was built).
    lang::NextLine(g_engine.file, pos, index.scrambled, line);
  }
  return LabelText(line);
}

namespace {

[[gnu::noinline]] std::string_view HeldLabelLine(std::uint32_t line) {
  ScriptFile& f = g_engine.file;
  return lang::HoldBytes(f, line, kLineHeld) ? lang::HeldBytes(f, line, kLineHeld) : std::string_view();
}

// Whether the label line from at in b, trimmed and upper-cased, is text.
[[gnu::always_inline]] inline bool LabelLineIs(std::string_view b, std::size_t at, std::string_view text) {
  const std::size_t stop = std::min(b.size(), at + platform::kTextMax);
  std::size_t end = at;
  while (end < stop && b[end] != '\r' && b[end] != '\n') ++end;
  const std::string_view line = lang::TrimBlanksAndControls(b.substr(at, end - at));
  if (line.size() != text.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (platform::UpperChar(line[i]) != text[i]) return false;
  return true;
}

// Whether the entry's label text is text. The line of a script read as its
// bytes stand is compared where it lies, without reading it into a text; a
// windowed script's window moves to it (it is the jump's target, read next).
bool EntryIs(const LabelIndex& index, const LabelEntry& entry, std::string_view text) {
  if (index.utf8 || index.scrambled) return EntryText(index, entry).view() == text;
  if (index.source) return LabelLineIs(*index.source, entry.line, text);
  return LabelLineIs(HeldLabelLine(entry.line), 0, text);
}

struct LabelMatch {
  const LabelEntry* first = nullptr;    // the first label of that text in the file
  const LabelEntry* forward = nullptr;  // the first one whose next line lies beyond here
};

LabelMatch FindLabel(const LabelIndex& index, std::string_view text, std::uint32_t here) {
  LabelMatch m;
  if (index.buckets.empty() || text.empty()) return m;
  const std::uint32_t h = LabelHash(text);
  const std::size_t b = h & (index.buckets.size() - 2);
  for (std::uint32_t i = index.buckets[b]; i < index.buckets[b + 1]; ++i) {
    const LabelEntry& e = index.entries[i];
    if (e.hash != h || !EntryIs(index, e, text)) continue;
    if (!m.first) m.first = &e;
    if (e.pos > here) {
      m.forward = &e;
      break;
    }
  }
  return m;
}

// The earlier of two entries in the file.
const LabelEntry* Earlier(const LabelEntry* a, const LabelEntry* b) {
  if (!a) return b;
  if (!b) return a;
  return b->line < a->line ? b : a;
}

}  // namespace

void BuildLabelIndex() {
  EngineState& e = g_engine;
  LabelIndex& index = e.labels[e.level];
  index = LabelIndex{};
  ++e.label_epoch;
  // A windowed script's labels are read again from its file.
  if (!e.file.windowed) index.source = e.file.text;
  index.utf8 = e.file.utf8;
  index.scrambled = e.scrambled;
  if (e.file.windowed) index.entries.reserve(e.file.label_lines);
  std::uint32_t pos = e.file.start;
  Text line;
  for (;;) {
    const std::uint32_t at = pos;
    if (!lang::NextLine(e.file, pos, e.scrambled, line)) break;
    ++index.lines;
    platform::PollExitSignal();
    if (!line.empty() && line[0] == ':') index.entries.push_back({at, pos, LabelHash(LabelText(line).view())});
  }
  e.file.pos = e.file.start;
  if (index.entries.empty()) return;
  // A power of two of buckets, at least one per label, and one more entry
  // that closes the last bucket.
  std::size_t n = 1;
  while (n < index.entries.size()) n <<= 1;
  const std::uint32_t mask = static_cast<std::uint32_t>(n - 1);
  std::sort(index.entries.begin(), index.entries.end(), [mask](const LabelEntry& a, const LabelEntry& b) {
    return (a.hash & mask) != (b.hash & mask) ? (a.hash & mask) < (b.hash & mask) : a.line < b.line;
  });
  // A reserve made for the lines that could be labels is kept unless it
  // is far too large.
  if (!e.file.windowed || index.entries.capacity() > 2 * index.entries.size()) index.entries.shrink_to_fit();
  index.buckets.assign(n + 1, 0);
  for (const LabelEntry& l : index.entries) ++index.buckets[(l.hash & mask) + 1];
  for (std::size_t b = 0; b < n; ++b) index.buckets[b + 1] += index.buckets[b];
}

JumpTarget FindJumpTarget(std::string_view a, std::string_view b) {
  EngineState& e = g_engine;
  if (!e.file_open) return {};
  const std::uint32_t here = e.file.pos;
  const LabelIndex& index = e.labels[e.level];
  LabelMatch ma = FindLabel(index, a, here);
  LabelMatch mb = b == a ? LabelMatch{} : FindLabel(index, b, here);
  const LabelEntry* target = Earlier(ma.forward, mb.forward);
  bool forward = target != nullptr;
  if (!target) target = Earlier(ma.first, mb.first);
  if (!target) return {};
  return {true, target->pos, forward};
}

bool TakeJump(const JumpTarget& target) {
  if (!target.found || !SetPosition(target.pos)) return false;
  if (target.forward) {
    auto& loops = g_engine.loops;
    while (!loops.empty() && (loops.back().end < target.pos || loops.back().start > target.pos))
      loops.pop_back();
  }
  return true;
}

bool LookupLabel(std::string_view a, std::string_view b) { return TakeJump(FindJumpTarget(a, b)); }

// The level goes up only once the arguments are stored: an abort while
// storing them ("32", "33") must not end a level whose caller frame was
// never written.
void CallScript() {
  EngineState& e = g_engine;
  if (e.level >= kMaxLevel) lang::Abort(lang::kCallTooDeep);
  Text name = UpperCase(vars::Substitute(g_run.command_word.view()).view());
  std::string_view n = name.view();
  if (!n.empty() && n[0] == '/') n.remove_prefix(1);
  Text called = WithDefaultExtension(n);
  std::string not_a_file;
  auto found = SearchFile(called.view(), &not_a_file);
  if (!found) ScriptNotFound(called.view(), not_a_file);
  int args = g_run.word_count - 1;
  Text prefix(n.substr(0, n.find('.')));
  if (args > 0) {
    StoreArguments(prefix.view(), 2, g_run.word_count);
    if (!vars::SetNumber(prefix.str() + "CNT", args)) lang::Abort(lang::kArgumentCountNotStored);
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
  e.labels[e.level] = LabelIndex{};  // a later jump at this level finds no label
  ++e.label_epoch;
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
    if (f.file.windowed) {
      // Opened again by name, read the way it was read before.
      e.file = std::move(f.file);
      f.file = ScriptFile{};
      if (!lang::ReopenScriptFile(e.file)) lang::Abort(lang::kScriptNotOpened);
      e.file.changed = false;
    } else if (!lang::OpenScriptFile(e.script_host, e.file)) {
      lang::Abort(lang::kScriptNotOpened);
    }
    // The caller's labels were read from its bytes as they were when it
    // was opened; unchanged bytes are shared with them again.
    const LabelIndex& labels = e.labels[e.level];
    if (labels.source && !e.file.windowed && *labels.source == e.file.bytes()) e.file.text = labels.source;
    ForgetPreparedLines();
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

void CmdVano() { g_engine.scrambled = true; }

}  // namespace engine
