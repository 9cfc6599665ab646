// The input and output commands' rows for the dispatcher.
#pragma once

#include <span>

#include "lang/commands.h"

namespace io {

// The rows of this module's commands, in the order the dispatcher lists them.
std::span<const lang::CommandRow> Commands();

}  // namespace io
