// DOS wildcard matching of file names.
#include "platform/dosmatch.h"

#include "platform/cp437.h"

namespace platform {

namespace {

// Pattern and name are cut alike into views of the caller's strings, with no copying, and the two
// halves must both match.
struct NameParts {
  std::string_view name, ext;
};

NameParts Split(std::string_view s) {
  std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

bool MatchPart(std::string_view pattern, std::string_view part) {
  std::size_t i = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      // Nothing is given back later: "A?B" fails on "AB", because "?" takes the "B" and the
      // pattern's own "B" finds the part used up.
      if (i < part.size()) ++i;
      continue;
    }
    if (i >= part.size() || UpperChar(p) != UpperChar(part[i])) return false;
    ++i;
  }
  return i == part.size();
}

}  // namespace

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool DosMatch(std::string_view pattern, std::string_view name) {
  NameParts p = Split(pattern), n = Split(name);
  return MatchPart(p.name, n.name) && MatchPart(p.ext, n.ext);
}

}  // namespace platform
