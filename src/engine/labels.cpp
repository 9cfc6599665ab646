// The label index of a script: built as the script is opened, looked up by
// a jump's label hash, its lines compared where they lie in the script's
// bytes or window.
#include <algorithm>
#include <functional>

#include "engine/scripts.h"
#include "platform/cp437.h"
#include "platform/process.h"

namespace engine {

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

bool LookupLabel(std::string_view a, std::string_view b) { return TakeJump(FindJumpTarget(a, b)); }

}  // namespace engine
