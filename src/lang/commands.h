// Command rows: what the dispatcher and the checker know of a command. Each
// module that has command handlers lists its own rows next to them; the
// dispatcher joins the lists into its table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lang {

using Handler = void (*)();

// What a word of a command line names, as the checker reads it.
enum class Role : std::uint8_t {
  None,
  Label,      // a label the line jumps to (its note says when)
  Call,       // a label the line calls as a subroutine
  Keys,       // keys, each the name of a label the line jumps to
  NumberVar,  // a variable the line stores a number in
  TextVar,    // a variable the line stores the text of the next word in
};

// The checker's facts of a command: the roles of its words 2 to 4 and how
// it uses its label, the end of "/IF jumps to it when its condition fails".
struct CommandFacts {
  std::array<Role, 3> words{};
  std::string_view jump_note = {};
};

struct CommandRow {
  std::string_view word;  // upper case, with its "/"
  Handler handler;
  std::uint8_t min_words;       // least words of the line, the command word included
  CommandFacts facts = {};      // what its words name, for the checker
  bool handler_checks = false;  // the handler checks min_words itself (its effects or code come first)
  // An extension of the language: where a script of its name is found, the
  // word calls that script as it did before the extension existed.
  bool extension = false;
};

// Lines with fewer words than a command's least count abort with "13" before
// its handler runs. A few handlers check the count themselves: "/UNTIL" does
// nothing outside a loop whatever its words, "/GETN" shows its field's
// cursor first, and "/PRINT" gives a code of its own ("36").
inline constexpr bool kHandlerChecks = true;
// The extensions of the language for installers ("/COPY", "/MDPATH").
inline constexpr bool kExtension = true;

}  // namespace lang
