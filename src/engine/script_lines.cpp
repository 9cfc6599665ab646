// Reading the running script's lines: the position, the prepared lines
// found by it, and the current line read from the script's bytes or its
// window. This is the run loop's hot path.
#include "engine/scripts.h"

namespace engine {

std::uint32_t CurrentPosition() { return g_engine.file.pos; }

namespace {

// The line at pos of a windowed script is read next: the window moves to
// it, and finds out whether the file still reaches it. A change of the
// file found on the way is taken by the next ReadLine (the line running
// now, and its fast form, were made before it).
[[gnu::noinline]] bool HoldLine(std::uint32_t pos) { return lang::HoldBytes(g_engine.file, pos, kLineHeld); }

}  // namespace

bool SetWindowedPosition(std::uint32_t pos) {
  EngineState& e = g_engine;
  if (!HoldLine(pos) || !e.file_open || pos > e.file.end) return false;
  e.file.pos = pos;
  return true;
}

namespace {

constexpr int kPreparedBitsMin = 6;
constexpr int kPreparedBitsMax = 15;

constexpr std::size_t kPreparedWays = 4;  // slots a line may take, from its home slot on

// The slot of a position: the one of its four that holds it, else a free
// one of them, else one of them chosen by the position.
PreparedLine& SlotOf(std::uint32_t pos) {
  EngineState& e = g_engine;
  const std::size_t mask = (std::size_t{1} << e.prepared_bits) - 1;
  const std::size_t home = HomeSlot(pos);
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
  DetachScriptLine();
  int bits = kPreparedBitsMin;
  while (bits < kPreparedBitsMax && (std::uint32_t{1} << bits) < 2 * std::uint64_t{e.labels[e.level].lines})
    ++bits;
  e.prepared_bits = bits;
  e.prepared.assign(std::size_t{1} << bits, PreparedLine{});
  vars::DropForms();
}

void ReadLineAnew(std::uint32_t pos) {
  EngineState& e = g_engine;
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
    // A line whose bytes stand as they are, its slot not its home one.
    SetScriptBytes(e.file.text, pos, slot->size, slot);
  } else if (known && !e.file.windowed && slot->form < vars::kFormsMax &&
             vars::g_forms.records[slot->form]->parts &&
             !vars::g_forms.records[slot->form]->parts->shown_line.empty()) {
    // A display line of a UTF-8 or scrambled script, as read before.
    SetScriptLine(vars::g_forms.records[slot->form]->parts->shown_line, slot);
  } else if (known && e.file.windowed && !e.file.utf8 && !e.scrambled &&
             (lang::WindowHolds(e.file, pos, slot->size) || lang::HoldBytes(e.file, pos, slot->size)) &&
             !e.file.changed) {
    // A windowed script's line as it stands: from the window, once it holds
    // the line and the file is as it was.
    SetScriptLine(lang::HeldBytes(e.file, pos, slot->size), slot);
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
      vars::ReleaseForm(slot->form);
      *slot = PreparedLine{};
      slot->pos = pos;
      slot->next = p;
      slot->size = static_cast<std::uint8_t>(line.size());
      // A direct line is never the interpreter line, nor read unscrambled,
      // nor empty.
      slot->direct = !e.file.utf8 && !e.scrambled && !e.file.windowed && !shebang && !line.empty();
      slot->scrambled = e.scrambled;
    }
    SetScriptLine(line.view(), slot);
  }
  e.file.pos = slot->next;
  g_run.end_flag = false;
}

}  // namespace engine
