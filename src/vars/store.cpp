// The variable store: a list in creation order and an index by name.
//
// The list is a vector: appending keeps creation order, updates are made in
// place, and removal closes the gap, so the order of the rest never changes.
// The index maps each name to its place in the list; a removal or a group
// clear lays it anew.
#include "vars/store.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace vars {

VariableStore g_store;

namespace {

constexpr std::size_t kNameMax = 32;

// A name cut to 32 characters and upper-cased, with its hash (FNV-1a over
// the upper-cased bytes, the high half folded into the low).
struct Key {
  char bytes[kNameMax];
  std::size_t size;
  std::uint32_t hash;
  std::string_view view() const { return {bytes, size}; }
};

Key NormalName(std::string_view name) {
  Key k;
  k.size = std::min(name.size(), kNameMax);
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < k.size; ++i) {
    k.bytes[i] = platform::UpperChar(name[i]);
    h = (h ^ static_cast<std::uint8_t>(k.bytes[i])) * 1099511628211ull;
  }
  k.hash = static_cast<std::uint32_t>(h ^ (h >> 32));
  return k;
}

// The slot that holds the key's place, or the free slot where its probe ends.
std::uint32_t& SlotOf(const Key& key) {
  auto& slots = g_store.slots;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
    std::uint32_t& s = slots[i];
    if (s == 0) return s;
    const Variable& v = g_store.list[s - 1];
    if (v.hash == key.hash && v.name.size() == key.size && std::memcmp(v.name.data(), key.bytes, key.size) == 0)
      return s;
  }
}

Variable* Find(const Key& key) {
  if (g_store.slots.empty()) return nullptr;
  const std::uint32_t s = SlotOf(key);
  return s ? &g_store.list[s - 1] : nullptr;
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
    std::size_t i = g_store.list[p].hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<std::uint32_t>(p + 1);
  }
}

// The variable that takes a write of that kind: the one of that name, or a
// new one appended to the list; null when the name holds the other kind.
// A value that lives in the list must be copied before an append moves it.
Variable* Writable(const Key& key, VariableKind kind) {
  if (Variable* v = Find(key)) return v->kind == kind ? v : nullptr;
  if (2 * (g_store.list.size() + 1) > g_store.slots.size()) Reindex();
  Variable v;
  v.name = key.view();
  v.kind = kind;
  v.hash = key.hash;
  v.group = g_store.current_group.view();
  g_store.list.push_back(std::move(v));
  SlotOf(key) = static_cast<std::uint32_t>(g_store.list.size());
  return &g_store.list.back();
}

}  // namespace

void Init() {
  ++g_store.removals;
  g_store.list.clear();
  g_store.slots.clear();
  g_store.current_group.clear();
}

const Variable* FindVariable(std::string_view name) { return Find(NormalName(name)); }
Variable* FindVariableToChange(std::string_view name) { return Find(NormalName(name)); }

Variable* FindAndBind(std::string_view name, BoundName& bound) {
  Variable* v = Find(NormalName(name));
  if (v) bound = {g_store.removals, static_cast<std::uint32_t>(v - g_store.list.data())};
  return v;
}

VariableKind KindOf(std::string_view name) {
  const Variable* v = FindVariable(name);
  return v ? v->kind : VariableKind::Missing;
}

TextLookup GetText(std::string_view name) {
  const Variable* v = Find(NormalName(name));
  if (v && v->kind == VariableKind::Text) return {Text(v->text), true};
  return {Text("N/A!"), false};
}

bool SetText(std::string_view name, std::string_view value) {
  const Key key = NormalName(name);
  if (Variable* v = Find(key)) {
    if (v->kind != VariableKind::Text) return false;
    v->text.assign(value.data(), value.size());  // assign copes with a value inside v->text
    return true;
  }
  Text copy(value);  // the value may live in the list, which an append can move
  Variable* v = Writable(key, VariableKind::Text);
  v->text.assign(copy.view());
  return true;
}

NumberLookup GetNumber(std::string_view name) {
  const Variable* v = Find(NormalName(name));
  if (!v) return {0, false, false};
  if (v->kind != VariableKind::Number) return {0, true, false};
  return {v->number, true, true};
}

bool SetNumber(std::string_view name, double value) {
  Variable* v = Writable(NormalName(name), VariableKind::Number);
  if (v) v->number = value;
  return v != nullptr;
}

void Remove(std::string_view name) {
  const Variable* v = Find(NormalName(name));
  if (!v) return;
  auto& l = g_store.list;
  l.erase(l.begin() + (v - l.data()));
  ++g_store.removals;
  Reindex();
}

void ClearGroup(std::string_view group) {
  auto& l = g_store.list;
  if (group == "ALL") {
    ClearAll();
    return;
  }
  auto gone = std::remove_if(l.begin(), l.end(), [&](const Variable& v) { return v.group == group; });
  if (gone == l.end()) return;
  l.erase(gone, l.end());
  ++g_store.removals;
  Reindex();
}

void ClearAll() {
  ++g_store.removals;
  g_store.list.clear();
  g_store.slots.clear();
}

void SetCurrentGroup(std::string_view group) { g_store.current_group = Text(group); }

}  // namespace vars
