// The file picker: "/DIR" and the substitution forms "$P", "$F", "$E".
#pragma once

#include <string_view>

#include "platform/text.h"

namespace io {

using platform::Text;

// Lets the user pick a file by the mask; form is "$P", "$F" or "$E". The
// result text: the pick in that form, empty on Esc, or a message.
Text PickFile(std::string_view mask, std::string_view form);

void CmdDir();

}  // namespace io
