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

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace vars {

using platform::Text;

enum class VariableKind { Number = 0, Text = 1, Missing = 2 };

// A name cut to 32 characters and upper-cased, with its hash: what every
// lookup by the name reads. A line that names the same variables each time
// it runs prepares their names once.
struct PreparedName {
  char bytes[32];
  std::size_t size;
  std::uint32_t hash;
  std::string_view view() const { return {bytes, size}; }
};

// Entries hold their texts on the heap (or inline when short), sized for
// what they hold rather than for the longest text.
struct Variable {
  PreparedName name;  // upper-cased, at most 32 characters, with the hash that places it in the index
  VariableKind kind;  // Number or Text, never Missing
  std::string group;  // current group when created
  std::string text;   // the value of a text variable
  double number = 0;  // the value of a number variable
  // Tells this variable from any other that held its place in the list
  // before or after: the store's count of creations when it was made, or
  // the serial of the variable of its name and kind it is made again for.
  std::uint64_t serial = 0;
};

struct VariableStore {
  std::vector<Variable> list;  // every variable, in creation order
  // The index by name: open addressing over a power-of-two number of slots,
  // at most half of them in use; a slot holds a place in the list plus one
  // (0: free). A name's probe starts at its hash's slot and walks forward.
  std::vector<std::uint32_t> slots;
  Text current_group;         // group of the running script
  std::uint64_t serials = 0;  // variables made since the start (the last one's serial)
  // The last variables removed from the end of the list, newest last (a
  // subroutine's arguments are made and removed at each call): one made
  // again in its place by the same name and kind is the one a bound name
  // found there, and takes its serial again.
  struct Removed {
    PreparedName name;
    VariableKind kind;
    std::uint64_t serial;
  };
  std::array<Removed, 16> removed;
  std::size_t removed_count = 0;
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

PreparedName PrepareName(std::string_view name);

void Init();
// The variable of that name, or null; for readers that need its kind and
// value at once. The pointer is valid until the next write to the store.
const Variable* FindVariable(std::string_view name);
// The same, to change its value in place.
Variable* FindVariableToChange(std::string_view name);
// A name looked up once for a line that runs again: the place of its
// variable in the list, valid while that variable is still there (a
// removal before it moves it, its own removal ends it).
struct BoundName {
  std::uint64_t serial = 0;  // the variable's serial (0: not bound)
  std::uint32_t place = 0;   // the variable's place in the list
};
// The variable of that name looked up anew, and bound when found.
Variable* FindAndBind(std::string_view name, BoundName& bound);
// The variable of that name, as FindVariableToChange finds it, through the
// place bound before when it still holds; binds it when found.
inline Variable* FindBound(std::string_view name, BoundName& bound) {
  // The place is compared in bytes: the list's length in bytes needs no
  // division by the size of a record.
  std::vector<Variable>& l = g_store.list;
  const std::size_t offset = std::size_t{bound.place} * sizeof(Variable);
  const std::size_t bytes = static_cast<std::size_t>(reinterpret_cast<const char*>(l.data() + l.size()) -
                                                     reinterpret_cast<const char*>(l.data()));
  if (offset < bytes && l[bound.place].serial == bound.serial) return &l[bound.place];
  return FindAndBind(name, bound);
}
VariableKind KindOf(std::string_view name);
TextLookup GetText(std::string_view name);
bool SetText(std::string_view name, std::string_view value);
NumberLookup GetNumber(std::string_view name);
bool SetNumber(std::string_view name, double value);
void Remove(std::string_view name);
// The same by a prepared name.
bool SetText(const PreparedName& name, std::string_view value);
bool SetNumber(const PreparedName& name, double value);
void Remove(const PreparedName& name);
// "ALL" removes every variable; any other text removes the variables whose
// group equals it byte for byte.
void ClearGroup(std::string_view group);
void ClearAll();
void SetCurrentGroup(std::string_view group);

}  // namespace vars
