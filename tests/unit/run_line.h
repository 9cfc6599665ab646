// Test support: a line run as the run loop runs it, for the tests of
// command handlers.
#pragma once

#include <string_view>

#include "engine/dispatch.h"
#include "engine/line.h"
#include "platform/text.h"

namespace unit {

// Makes line the current line, as the script reader does, and dispatches
// it: its words are split for it alone, and its handler runs through the
// command table.
inline void RunLine(std::string_view line) {
  engine::SetCurrentLine(platform::Text(line));
  engine::Dispatch();
}

}  // namespace unit
