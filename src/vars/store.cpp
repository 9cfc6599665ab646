// The variable store: a list in creation order, searched from the front.
//
// The list is a vector: appending keeps creation order, updates are made in
// place, and removal closes the gap, so the order of the rest never changes.
#include "vars/store.h"

#include <algorithm>

#include "platform/cp437.h"

namespace vars {

VariableStore g_store;

namespace {

constexpr std::size_t kNameMax = 32;

Text NormalName(std::string_view name) {
  Text t(name.substr(0, std::min(name.size(), kNameMax)));
  platform::UpperCaseInPlace(t);
  return t;
}

Variable* Find(const Text& key) {
  for (Variable& v : g_store.list)
    if (v.name == key) return &v;
  return nullptr;
}

// The variable that takes a write of that kind: the one of that name, or a
// new one appended to the list; null when the name holds the other kind.
Variable* Writable(std::string_view name, VariableKind kind) {
  Text key = NormalName(name);
  if (Variable* v = Find(key)) return v->kind == kind ? v : nullptr;
  Variable v;
  v.name = key;
  v.kind = kind;
  v.group = g_store.current_group;
  g_store.list.push_back(v);
  return &g_store.list.back();
}

}  // namespace

void Init() {
  g_store.list.clear();
  g_store.current_group.clear();
}

const Variable* FindVariable(std::string_view name) { return Find(NormalName(name)); }

VariableKind KindOf(std::string_view name) {
  const Variable* v = FindVariable(name);
  return v ? v->kind : VariableKind::Missing;
}

TextLookup GetText(std::string_view name) {
  const Variable* v = Find(NormalName(name));
  if (v && v->kind == VariableKind::Text) return {v->text, true};
  return {Text("N/A!"), false};
}

bool SetText(std::string_view name, std::string_view value) {
  Text copy(value);  // the value may live in the list, which an append can move
  Variable* v = Writable(name, VariableKind::Text);
  if (v) v->text = copy;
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
  Text key = NormalName(name);
  auto& l = g_store.list;
  auto it = std::find_if(l.begin(), l.end(), [&](const Variable& v) { return v.name == key; });
  if (it != l.end()) l.erase(it);
}

void ClearGroup(std::string_view group) {
  auto& l = g_store.list;
  if (group == "ALL") {
    l.clear();
    return;
  }
  l.erase(std::remove_if(l.begin(), l.end(), [&](const Variable& v) { return v.group.view() == group; }),
          l.end());
}

void ClearAll() { g_store.list.clear(); }

void SetCurrentGroup(std::string_view group) {
  g_store.current_group = Text(group);
}

}  // namespace vars
