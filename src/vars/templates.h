// The template matcher of the "LIKE" and "NOTLIKE" operators.
#pragma once

#include <string_view>

namespace vars {

bool MatchTemplate(std::string_view text, std::string_view templ);

}  // namespace vars
