// Number text (provisional: only what the spine needs until the number
// rules are complete).
#include "vars/numbers.h"

#include <cstdio>
#include <string>

namespace vars {

Text FormatNumber(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10f", value);
  std::string s(buf);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return Text(s);
}

// Provisional: whole numbers in a field of "#" (blank fill) or "@" (zero
// fill) between unchanged text, as the screen's own pictures need.
Text FormatNumberPicture(std::string_view picture, double value) {
  std::size_t first = picture.find_first_of("#@");
  if (first == std::string_view::npos) return FormatNumber(value);
  std::size_t last = picture.find_first_not_of("#@", first);
  if (last == std::string_view::npos) last = picture.size();
  std::string_view field = picture.substr(first, last - first);
  char fill = field.find('@') != std::string_view::npos ? '0' : ' ';
  long long v = static_cast<long long>(value < 0 ? -value + 0.5 : value + 0.5);
  std::string digits = std::to_string(v);
  if (value < 0 && fill == ' ') digits = "-" + digits;
  if (digits.size() > field.size()) digits = std::string(field.size(), '*');
  std::string out(picture.substr(0, first));
  out += std::string(field.size() - digits.size(), fill) + digits;
  out += picture.substr(last);
  return Text(out);
}

std::optional<std::int32_t> ParsePlainInteger(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  bool neg = false;
  if (s[0] == '$') {
    s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s) {
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
              : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
      if (v > 0xFFFFFFFFLL) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace vars
