// The variable store: a list in creation order and an index by name.
//
// The list is a vector: appending keeps creation order, updates are made in
// place, and removal closes the gap, so the order of the rest never changes.
// The index maps each name to its place in the list; the removal of the
// last variable frees its slot, any other removal or a group clear lays the
// index anew.
#include "vars/store.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace vars {

VariableStore g_store;

namespace {

constexpr std::size_t kNameMax = sizeof(PreparedName::bytes);

using Key = PreparedName;

}  // namespace

// The hash is FNV-1a over the upper-cased bytes, the high half folded into
// the low.
PreparedName PrepareName(std::string_view name) {
  PreparedName k;
  k.size = std::min(name.size(), kNameMax);
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < k.size; ++i) {
    k.bytes[i] = platform::UpperChar(name[i]);
    h = (h ^ static_cast<std::uint8_t>(k.bytes[i])) * 1099511628211ull;
  }
  k.hash = static_cast<std::uint32_t>(h ^ (h >> 32));
  return k;
}

namespace {

// The slot that holds the key's place, or the free slot where its probe ends.
std::uint32_t& SlotOf(const Key& key) {
  auto& slots = g_store.slots;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
    std::uint32_t& s = slots[i];
    if (s == 0) return s;
    const Variable& v = g_store.list[s - 1];
    if (v.name.hash == key.hash && v.name.size == key.size &&
        std::memcmp(v.name.bytes, key.bytes, key.size) == 0)
      return s;
  }
}

// The same, null while the index is empty.
std::uint32_t* ProbeFor(const Key& key) { return g_store.slots.empty() ? nullptr : &SlotOf(key); }

Variable* Find(const Key& key) {
  const std::uint32_t* s = ProbeFor(key);
  return s && *s ? &g_store.list[*s - 1] : nullptr;
}

// Lays the index anew over the list, with room for at least twice as many
// variables as it holds.
void Reindex() {
  auto& slots = g_store.slots;
  std::size_t size = 16;
  while (size < 2 * (g_store.list.size() + 1)) size *= 2;
  slots.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t p = 0; p < g_store.list.size(); ++p) {
    std::size_t i = g_store.list[p].name.hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<std::uint32_t>(p + 1);
  }
}

// A new variable of that name and kind appended to the list; slot is the
// key's free slot (null while the index is empty). A value that lives in
// the list must be copied before an append moves it.
Variable* Append(const Key& key, VariableKind kind, std::uint32_t* slot) {
  if (!slot || 2 * (g_store.list.size() + 1) > g_store.slots.size()) {
    Reindex();
    slot = &SlotOf(key);
  }
  Variable& v = g_store.list.emplace_back();
  v.name = key;
  v.kind = kind;
  v.group = g_store.current_group.view();
  std::size_t& count = g_store.removed_count;
  const VariableStore::Removed* last = count ? &g_store.removed[count - 1] : nullptr;
  if (last && last->kind == kind && last->name.hash == key.hash && last->name.view() == key.view()) {
    v.serial = last->serial;
    --count;
  } else {
    count = 0;
    v.serial = ++g_store.serials;
  }
  *slot = static_cast<std::uint32_t>(g_store.list.size());
  return &v;
}

}  // namespace

void Init() {
  g_store.list.clear();
  g_store.removed_count = 0;
  g_store.slots.clear();
  g_store.current_group.clear();
}

const Variable* FindVariable(std::string_view name) { return Find(PrepareName(name)); }
Variable* FindVariableToChange(std::string_view name) { return Find(PrepareName(name)); }

Variable* FindAndBind(std::string_view name, BoundName& bound) {
  Variable* v = Find(PrepareName(name));
  if (v) bound = {v->serial, static_cast<std::uint32_t>(v - g_store.list.data())};
  return v;
}

VariableKind KindOf(std::string_view name) {
  const Variable* v = FindVariable(name);
  return v ? v->kind : VariableKind::Missing;
}

TextLookup GetText(std::string_view name) {
  const Variable* v = Find(PrepareName(name));
  if (v && v->kind == VariableKind::Text) return {Text(v->text), true};
  return {Text("N/A!"), false};
}

bool SetText(std::string_view name, std::string_view value) { return SetText(PrepareName(name), value); }

bool SetText(const PreparedName& key, std::string_view value) {
  std::uint32_t* slot = ProbeFor(key);
  if (slot && *slot) {
    Variable& v = g_store.list[*slot - 1];
    if (v.kind != VariableKind::Text) return false;
    v.text.assign(value.data(), value.size());  // assign copes with a value inside v.text
    return true;
  }
  // A new variable's text is cut to a text's length. The value may live in
  // the list, which an append moves when it has no room left.
  value = value.substr(0, std::min(value.size(), platform::kTextMax));
  if (g_store.list.size() == g_store.list.capacity()) {
    const Text copy(value);
    Append(key, VariableKind::Text, slot)->text.assign(copy.view());
  } else {
    Append(key, VariableKind::Text, slot)->text.assign(value.data(), value.size());
  }
  return true;
}

NumberLookup GetNumber(std::string_view name) {
  const Variable* v = Find(PrepareName(name));
  if (!v) return {0, false, false};
  if (v->kind != VariableKind::Number) return {0, true, false};
  return {v->number, true, true};
}

bool SetNumber(std::string_view name, double value) { return SetNumber(PrepareName(name), value); }

bool SetNumber(const PreparedName& key, double value) {
  std::uint32_t* slot = ProbeFor(key);
  Variable* v = slot && *slot ? &g_store.list[*slot - 1] : Append(key, VariableKind::Number, slot);
  if (v->kind != VariableKind::Number) return false;
  v->number = value;
  return true;
}

// The last variable (a subroutine's arguments are made last) just frees
// its slot: the index holds the list's places as if each had been entered
// in the list's order (appends enter the new place, the index is laid anew
// in order), so the last one's slot was free when every other place was
// entered, and no probe passes through it. Any other removal closes its
// gap in the list, and the index is laid anew.
void Remove(const PreparedName& name) {
  std::uint32_t* slot = ProbeFor(name);
  if (!slot || !*slot) return;
  auto& l = g_store.list;
  const std::size_t place = *slot - 1;
  auto& removed = g_store.removed;
  std::size_t& count = g_store.removed_count;
  if (place + 1 == l.size()) {
    *slot = 0;
    if (count == removed.size()) {
      std::move(removed.begin() + 1, removed.end(), removed.begin());
      --count;
    }
    removed[count++] = {name, l.back().kind, l.back().serial};
    l.pop_back();
    return;
  }
  count = 0;
  l.erase(l.begin() + static_cast<std::ptrdiff_t>(place));
  Reindex();
}

void Remove(std::string_view name) { Remove(PrepareName(name)); }

void ClearGroup(std::string_view group) {
  auto& l = g_store.list;
  if (group == "ALL") {
    ClearAll();
    return;
  }
  auto gone = std::remove_if(l.begin(), l.end(), [&](const Variable& v) { return v.group == group; });
  if (gone == l.end()) return;
  l.erase(gone, l.end());
  Reindex();
}

void ClearAll() {
  g_store.list.clear();
  g_store.slots.clear();
}

void SetCurrentGroup(std::string_view group) { g_store.current_group = Text(group); }

}  // namespace vars
