// The template matcher (provisional).
#include "vars/templates.h"

namespace vars {

bool MatchTemplate(std::string_view, std::string_view) { return false; }

}  // namespace vars
