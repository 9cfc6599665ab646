// DOS wildcard matching of file names.
//
// A name and a pattern are each split at their last "." into a name part and
// an extension part, and the parts are matched separately: "?" matches any
// one character, or nothing at the end of a part; "*" matches the rest of
// its part, so what follows it in that part of the pattern is ignored. Case
// does not matter (the language's upper-casing rule). A pattern without a
// "." has an empty extension part, so "*" matches only names without an
// extension and "*.*" matches every name.
#pragma once

#include <string_view>

namespace platform {

bool HasWildcards(std::string_view s);
bool DosMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
