// The template matcher. A template is split into elements (a group "[...]",
// a block "{...}", a sequence in double quotes, a backslash escape, or one
// character), which are matched against the text from its first character
// forwards; after the anchor ">" the rest is matched from the last character
// backwards. There is no backtracking. Character codes are compared exactly;
// letters are the plain A-Z and a-z only. Every unusable template, and every
// case where an element would need a character the text does not have,
// answers false. Text positions here are 0-based.
#include "vars/templates.h"

#include <algorithm>
#include <array>

namespace vars {

namespace {

constexpr std::size_t kMaxElements = 254;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// The single-character rules: "?", "#", "@", "^", "~" and literals; the
// escape is handled by the callers, which know where its character is.
bool ClassMatches(char cls, char c) {
  switch (cls) {
    case '?': return true;
    case '#': return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.';
    case '@': return IsUpper(c) || IsLower(c);
    case '^': return IsUpper(c);
    case '~': return IsLower(c);
    default: return cls == c;
  }
}

// Splits the template; false when it has more elements than the list holds.
bool Split(std::string_view t, std::array<std::string_view, kMaxElements>& out, std::size_t& count) {
  count = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t end = i + 1;
    char c = t[i];
    if (c == '[' || c == '{') {
      std::size_t close = t.find_first_of("]}", i + 1);
      end = close == std::string_view::npos ? t.size() : close + 1;
    } else if (c == '"') {
      std::size_t close = t.find('"', i + 1);
      end = close == std::string_view::npos ? t.size() : close + 1;
    } else if (c == '\\') {
      end = std::min(t.size(), i + 2);
    }
    if (count == kMaxElements) return false;
    out[count++] = t.substr(i, end - i);
    i = end;
  }
  return true;
}

// What lies between an element's opening character and its closing one.
std::string_view Inside(std::string_view e, std::string_view closers) {
  std::string_view body = e.substr(1);
  if (!body.empty() && closers.find(body.back()) != std::string_view::npos) body.remove_suffix(1);
  return body;
}

bool GroupMatches(std::string_view e, char c) {
  std::string_view items = Inside(e, "]}");
  bool negated = !items.empty() && items.front() == '~';
  if (negated) items.remove_prefix(1);
  while (!items.empty()) {
    std::size_t comma = items.find(',');
    std::string_view item = items.substr(0, comma);
    items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
    bool in = false;
    auto u = static_cast<unsigned char>(c);
    if (item.size() == 1)
      in = item[0] == c;
    else if (item.size() == 3 && item[1] == '-')
      in = u >= static_cast<unsigned char>(item[0]) && u <= static_cast<unsigned char>(item[2]);
    if (in != negated) return true;
  }
  return false;
}

// The number of characters a block covers at text[pos] (forward) or ending
// at text[pos] (backward), or -1 when no alternative equals the text there.
int BlockCovers(std::string_view e, std::string_view text, int pos, bool backward) {
  std::string_view alts = Inside(e, "]}");
  for (;;) {
    std::size_t bar = alts.find('|');
    std::string_view alt = alts.substr(0, bar);
    int len = static_cast<int>(alt.size());
    int from = backward ? pos - len + 1 : pos;
    if (from >= 0 && from + len <= static_cast<int>(text.size()) &&
        text.substr(static_cast<std::size_t>(from), alt.size()) == alt)
      return len;
    if (bar == std::string_view::npos) return -1;
    alts.remove_prefix(bar + 1);
  }
}

// A sequence searched from text[pos] on; answers the position after its
// last character, or -1 when the text runs out first.
int SequenceEnd(std::string_view e, std::string_view text, int pos) {
  std::string_view seq = Inside(e, "\"");
  std::size_t k = 0;  // the next character of the sequence to test
  int n = static_cast<int>(text.size());
  while (k < seq.size()) {
    if (pos >= n) return -1;
    bool escape = seq[k] == '\\' && k + 1 < seq.size();
    char want = escape ? seq[k + 1] : seq[k];
    bool ok = escape ? text[pos] == want : ClassMatches(want, text[pos]);
    if (ok) {
      k += escape ? 2 : 1;
      ++pos;
    } else if (k == 0) {
      ++pos;  // the first character failed: the search moves on
    } else {
      k = 0;  // a later one failed: restart here, without backing up
    }
  }
  return pos;
}

// Tests element e at text[pos]; answers the characters it covers, or -1.
// Forward only for sequences; stars and anchors are the passes' business.
int Covers(std::string_view e, std::string_view text, int pos, bool backward) {
  int n = static_cast<int>(text.size());
  switch (e[0]) {
    case '{': return BlockCovers(e, text, pos, backward);
    case '"': {
      if (backward) return -1;
      int end = SequenceEnd(e, text, pos);
      return end < 0 ? -1 : end - pos;
    }
    default: break;
  }
  if (pos < 0 || pos >= n) return -1;
  char c = text[static_cast<std::size_t>(pos)];
  switch (e[0]) {
    case '[': return GroupMatches(e, c) ? 1 : -1;
    case '\\': return e.size() == 2 && e[1] == c ? 1 : -1;
    default: return ClassMatches(e[0], c) ? 1 : -1;
  }
}

bool IsStar(std::string_view e) { return e == "*"; }
bool IsAnchor(std::string_view e) { return e == ">"; }

// The elements after the anchor at index `anchor`, from the text's end.
bool BackwardPass(const std::array<std::string_view, kMaxElements>& el, std::size_t count, std::size_t anchor,
                  std::string_view text) {
  int pos = static_cast<int>(text.size()) - 1;
  for (std::size_t i = count; i-- > anchor + 1;) {
    if (IsAnchor(el[i])) return true;
    if (IsStar(el[i]) || pos < 0) return false;
    int k = Covers(el[i], text, pos, true);
    if (k < 0) return false;
    pos -= k;
  }
  return true;
}

}  // namespace

bool MatchTemplate(std::string_view text, std::string_view templ) {
  if (text.empty() || templ.empty()) return false;
  std::array<std::string_view, kMaxElements> el;
  std::size_t count = 0;
  if (!Split(templ, el, count)) return false;
  const int n = static_cast<int>(text.size());
  int pos = 0;
  std::size_t i = 0;
  while (i < count) {
    if (IsAnchor(el[i])) return BackwardPass(el, count, i, text);
    if (IsStar(el[i])) {
      while (i < count && IsStar(el[i])) ++i;  // stars in a row are one star
      if (i == count) return true;
      if (IsAnchor(el[i])) return BackwardPass(el, count, i, text);
      // The star covers text up to the first place where the next element holds.
      int k = -1;
      while (pos < n && (k = Covers(el[i], text, pos, false)) < 0) ++pos;
      if (k < 0) return false;  // the text ran out with elements left
      pos += k;
    } else {
      int k = Covers(el[i], text, pos, false);
      if (k < 0) return false;
      pos += k;
    }
    ++i;
    if (pos >= n) return i == count || (i + 1 == count && IsStar(el[i]));
    if (i == count) return false;
  }
  return false;
}

}  // namespace vars
