// What every fuzz target shares: a quiet backend with a fixed clock, a small
// store of text and number variables, and a way back from a fatal script
// error.
//
// A fatal error ends the process in the interpreter. Here the harness sets
// its own abort handler, which jumps back to the target's entry, so an input
// that reaches a fatal error is a finished run, not a crash; and its own
// picker, which answers a fixed name, so "$P", "$F" and "$E" never wait for
// a key.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// Set before the code under test runs; the abort handler jumps here.
extern std::jmp_buf g_abort_jump;

// Installs the quiet backend, the abort handler and the picker (once) and fills the store with the fixture
// variables (every call, so no input sees what an earlier one stored).
void Prepare();

// The bytes as a string view.
inline std::string_view AsView(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

// Runs the statements given; a fatal script error inside them ends this
// input quietly.
#define FUZZ_GUARDED(...)                  \
  do {                                     \
    if (setjmp(fuzz::g_abort_jump) == 0) { \
      __VA_ARGS__;                         \
    }                                      \
  } while (0)
