// Operation records: the commands a loop runs most ("/INC", "/DEC", "/IF",
// "/UNTIL", "/GOTO"), read more closely once their script line is dispatched again,
// so that each further run goes from the words to the values without the
// texts between them, wherever the general road would give the same result.
#pragma once

#include <cstdint>

#include "engine/dispatch.h"
#include "engine/state.h"

namespace engine {

// The operation record of the current line, dispatched again as command c
// under the words the dispatcher split: its index among
// the running script's records, or PreparedLine::kNoOperation when the
// command has no road of its own for these words.
std::uint16_t CompileOperation(const CommandEntry& c);
// Runs the current line by its record. False when the record's road is not
// certain for this run (a variable removed, of text kind, or holding a
// number the road cannot compare; the delimiter changed; substitutions
// watched): nothing has happened, and the handler runs as for any line.
bool RunOperation(Operation& op);

}  // namespace engine
