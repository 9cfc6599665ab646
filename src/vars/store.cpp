// The variable store: a list in creation order and an index by name.
//
// The list is a vector: appending keeps creation order, updates are made in
// place, and removal closes the gap, so the order of the rest never changes.
// The index maps each name to its place in the list; a removal renumbers
// the places behind the gap.
#include "vars/store.h"

#include <algorithm>

#include "platform/cp437.h"

namespace vars {

VariableStore g_store;

namespace {

constexpr std::size_t kNameMax = 32;

// A name cut to 32 characters and upper-cased.
struct Key {
  char bytes[kNameMax];
  std::size_t size;
  std::string_view view() const { return {bytes, size}; }
};

Key NormalName(std::string_view name) {
  Key k;
  k.size = std::min(name.size(), kNameMax);
  for (std::size_t i = 0; i < k.size; ++i) k.bytes[i] = platform::UpperChar(name[i]);
  return k;
}

Variable* Find(const Key& key) {
  auto it = g_store.index.find(key.view());
  return it == g_store.index.end() ? nullptr : &g_store.list[it->second];
}

void Reindex() {
  g_store.index.clear();
  for (std::size_t i = 0; i < g_store.list.size(); ++i)
    g_store.index.emplace(g_store.list[i].name, static_cast<std::uint32_t>(i));
}

// The variable that takes a write of that kind: the one of that name, or a
// new one appended to the list; null when the name holds the other kind.
Variable* Writable(std::string_view name, VariableKind kind) {
  Key key = NormalName(name);
  if (Variable* v = Find(key)) return v->kind == kind ? v : nullptr;
  Variable v;
  v.name = key.view();
  v.kind = kind;
  v.group = g_store.current_group.view();
  g_store.index.emplace(v.name, static_cast<std::uint32_t>(g_store.list.size()));
  g_store.list.push_back(std::move(v));
  return &g_store.list.back();
}

}  // namespace

void Init() {
  g_store.list.clear();
  g_store.index.clear();
  g_store.current_group.clear();
}

const Variable* FindVariable(std::string_view name) { return Find(NormalName(name)); }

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
  Text copy(value);  // the value may live in the list, which an append can move
  Variable* v = Writable(name, VariableKind::Text);
  if (v) v->text.assign(copy.view());
  return v != nullptr;
}

NumberLookup GetNumber(std::string_view name) {
  const Variable* v = Find(NormalName(name));
  if (!v) return {0, false, false};
  if (v->kind != VariableKind::Number) return {0, true, false};
  return {v->number, true, true};
}

bool SetNumber(std::string_view name, double value) {
  Variable* v = Writable(name, VariableKind::Number);
  if (v) v->number = value;
  return v != nullptr;
}

void Remove(std::string_view name) {
  auto it = g_store.index.find(NormalName(name).view());
  if (it == g_store.index.end()) return;
  const std::uint32_t place = it->second;
  g_store.index.erase(it);
  auto& l = g_store.list;
  l.erase(l.begin() + place);
  for (auto& [_, p] : g_store.index)
    if (p > place) --p;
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
  Reindex();
}

void ClearAll() {
  g_store.list.clear();
  g_store.index.clear();
}

void SetCurrentGroup(std::string_view group) {
  g_store.current_group = Text(group);
}

}  // namespace vars
