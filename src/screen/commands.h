// The screen commands' rows for the dispatcher.
#pragma once

#include <span>

#include "lang/commands.h"

namespace screen {

// The rows of this module's commands, in the order the dispatcher lists them.
std::span<const lang::CommandRow> Commands();

}  // namespace screen
