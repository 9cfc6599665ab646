// Number text (provisional: only what the spine needs until the number
// rules are complete).
#include "vars/numbers.h"

#include <cstdio>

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

Text FormatNumberPicture(std::string_view picture, double value) {
  if (picture == "@@") {
    int v = static_cast<int>(value);
    if (v < 0 || v > 99) return Text("**");
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return Text(buf);
  }
  return FormatNumber(value);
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
