// What a command handler may ask of the run beyond its line: the jumps, a
// stop request and the facts of the running script. The engine fills the
// record at start-up (as it sets the abort handler); the handlers call the
// functions below, which go through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace lang {

struct HandlerHooks {
  void (*jump_to_outcome)(std::string_view label, bool jump);
  void (*jump_to_either)(std::string_view first, std::string_view second);
  void (*request_user_stop)();
  void (*withdraw_stop)();
  const platform::Text& (*home_directory)();
  const std::string& (*home_host_directory)();
  const platform::Text& (*current_script_name)();
  int (*script_level)();
  bool (*script_in_host_form)();
  std::optional<std::string> (*search_file)(std::string_view dos_name, std::string* not_a_file);
};

extern HandlerHooks g_hooks;

// --- Jumps (all end in "/GOTO") ---

// With jump set, rewrites the current line as "/GOTO label" and runs it.
inline void JumpToOutcome(std::string_view label, bool jump) { g_hooks.jump_to_outcome(label, jump); }
// Jumps to the label named by first, else to the one named by second, each
// formed as "/GOTO" forms an upper-cased label; the current line shows the
// jump as "/GOTO first second". Aborts "5" when neither exists.
inline void JumpToEither(std::string_view first, std::string_view second) {
  g_hooks.jump_to_either(first, second);
}

// --- The run ---

// Esc at a page prompt: the current script ends and the run unwinds to a
// stop label (or ends).
inline void RequestUserStop() { g_hooks.request_user_stop(); }
// A stop asked for at a page prompt during the current command no longer
// ends the script.
inline void WithdrawStop() { g_hooks.withdraw_stop(); }
// The current directory at start-up, DOS form; aborts with "9" when its
// DOS form is longer than a text holds.
inline const platform::Text& HomeDirectory() { return g_hooks.home_directory(); }
// The same, host form.
inline const std::string& HomeHostDirectory() { return g_hooks.home_host_directory(); }
// Full path name of the running script, and its level (0 top level).
inline const platform::Text& CurrentScriptName() { return g_hooks.current_script_name(); }
inline int ScriptLevel() { return g_hooks.script_level(); }
// The running script is written for this host (UTF-8, or ASCII with lone
// LF line ends): the text files it makes are written the same way.
inline bool ScriptInHostForm() { return g_hooks.script_in_host_form(); }
// Finds a file as scripts are found: the name itself, then in the program's
// directory, then along PATH. Answers its host path. An entry of the name
// met on the way that is no file (a directory, a FIFO, a device) is passed
// over; the first such one is kept in not_a_file when given.
inline std::optional<std::string> SearchFile(std::string_view dos_name, std::string* not_a_file = nullptr) {
  return g_hooks.search_file(dos_name, not_a_file);
}

}  // namespace lang
