// Text substitution: variable references, character codes, built-in names,
// inline functions and the file-picker forms of an argument.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace vars {

using platform::Text;

Text Substitute(std::string_view text);

}  // namespace vars
