// The variable store: every variable of the run, shared by all scripts.
//
// Variables are kept in creation order, with an index by name beside the
// list, so that an access costs the same with ten or ten thousand
// variables. Each one holds a text or a number
// and is tagged with the group (the script) that was current when it was
// created, so that one script's variables can be removed together. Names are
// cut to 32 characters and upper-cased before every lookup, so names that
// differ only in case, or only after their 32nd character, are one variable.
// A variable never changes its kind: writes of the other kind answer false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace vars {

using platform::Text;

enum class VariableKind { Number = 0, Text = 1, Missing = 2 };

// Entries hold their texts on the heap (or inline when short), sized for
// what they hold rather than for the longest text.
struct Variable {
  std::string name;    // upper-cased, at most 32 characters
  VariableKind kind;   // Number or Text, never Missing
  std::uint32_t hash;  // hash of the name, as the index places it
  std::string group;   // current group when created
  std::string text;    // the value of a text variable
  double number = 0;   // the value of a number variable
};

struct VariableStore {
  std::vector<Variable> list;  // every variable, in creation order
  // The index by name: open addressing over a power-of-two number of slots,
  // at most half of them in use; a slot holds a place in the list plus one
  // (0: free). A name's probe starts at its hash's slot and walks forward.
  std::vector<std::uint32_t> slots;
  Text current_group;  // group of the running script
  // Counts every removal from the list ("/CLEAR", a group cleared, a
  // variable removed): a place remembered under the same count still holds
  // the same variable, since appends never move one to another place.
  std::uint64_t removals = 1;
};

extern VariableStore g_store;

struct TextLookup {
  Text value;          // the text, or "N/A!" when not found as text
  bool found_as_text;  // false for a missing name or a number variable
};

struct NumberLookup {
  double value;    // the number, 0 unless a number was found
  bool found;      // the name exists (of either kind)
  bool is_number;  // the name holds a number
};

void Init();
// The variable of that name, or null; for readers that need its kind and
// value at once. The pointer is valid until the next write to the store.
const Variable* FindVariable(std::string_view name);
// The same, to change its value in place.
Variable* FindVariableToChange(std::string_view name);
// A name looked up once for a line that runs again: the place of its
// variable in the list, valid while no variable has been removed since.
struct BoundName {
  std::uint64_t removals = 0;  // the store's removals when bound (0: not bound)
  std::uint32_t place = 0;     // the variable's place in the list
};
// The variable of that name, as FindVariableToChange finds it, through the
// place bound before when it still holds; binds it when found.
Variable* FindAndBind(std::string_view name, BoundName& bound);
inline Variable* FindBound(std::string_view name, BoundName& bound) {
  if (bound.removals == g_store.removals) return &g_store.list[bound.place];
  return FindAndBind(name, bound);
}
VariableKind KindOf(std::string_view name);
TextLookup GetText(std::string_view name);
bool SetText(std::string_view name, std::string_view value);
NumberLookup GetNumber(std::string_view name);
bool SetNumber(std::string_view name, double value);
void Remove(std::string_view name);
// "ALL" removes every variable; any other text removes the variables whose
// group equals it byte for byte.
void ClearGroup(std::string_view group);
void ClearAll();
void SetCurrentGroup(std::string_view group);

}  // namespace vars
