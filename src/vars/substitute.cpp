// Text substitution (provisional: texts pass unchanged).
#include "vars/substitute.h"

namespace vars {

Text Substitute(std::string_view text) { return Text(text.substr(0, 254)); }

}  // namespace vars
