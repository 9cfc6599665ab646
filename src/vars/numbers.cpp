// Number text: numbers written through pictures, whole numbers read.
//
// A picture is a text whose field (the first run of characters from
// # @ * $ - + , .) receives the number; the text around the field is copied.
// Inside the field "#", "@", "*" and "$" are digit positions, the last ","
// or "." is the decimal point, earlier ones are separators, and "+" and "-"
// are sign positions. Values are rounded half away from zero on their
// decimal form (15 significant digits), so 2.675 with two places is 2.68
// although its binary value lies just below.
#include "vars/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/float_chars.h"

namespace vars {

namespace {

constexpr std::string_view kDefaultPicture = "###############.##########";
constexpr int kSignificant = 15;  // decimal digits a number is written with

bool IsFieldChar(char c) {
  switch (c) {
    case '#':
    case '@':
    case '*':
    case '$':
    case '-':
    case '+':
    case ',':
    case '.': return true;
    default: return false;
  }
}
bool IsDigitPosition(char c) { return c == '#' || c == '@' || c == '*' || c == '$'; }

// The absolute value rounded to `places` decimals, as the digits of its
// integer part (no leading zeros, "0" for a value below one) and exactly
// `places` fraction digits.
struct DecimalForm {
  std::array<char, 512> int_digits;   // integer part, most significant first
  int int_len = 0;                    // digits in int_digits
  std::array<char, 256> frac_digits;  // the fraction digits
};

void RoundDecimal(double abs_value, int places, DecimalForm& out) {
  if (abs_value < 1e15 && abs_value == std::trunc(abs_value)) {
    // A whole number of up to 15 digits is its 15 significant digits
    // exactly: its digits, and zeros after the point.
    auto r = std::to_chars(out.int_digits.data(), out.int_digits.data() + out.int_digits.size(),
                           static_cast<std::int64_t>(abs_value));
    out.int_len = static_cast<int>(r.ptr - out.int_digits.data());
    std::fill_n(out.frac_digits.data(), places, '0');
    return;
  }
  // d0.d1...d14 x 10^exp, correctly rounded from the binary value.
  char buf[40];
  auto r = platform::ScientificChars(buf, buf + sizeof buf, abs_value, kSignificant - 1);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  std::array<char, kSignificant + 1> m{};  // m[0] is a carry digit
  m[0] = '0';
  int k = 1;
  std::size_t i = 0;
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] != '.') m[k++] = s[i];
  int exp = 0;
  bool exp_negative = i + 1 < s.size() && s[i + 1] == '-';
  for (std::size_t j = i + 2; j < s.size(); ++j) exp = exp * 10 + (s[j] - '0');
  if (exp_negative) exp = -exp;
  // With the carry digit in front, m[j] stands for 10^(exp + 1 - j).
  // Keep the digits down to 10^-places: indexes 0 .. exp + 1 + places.
  int last = exp + 1 + places;
  if (last < 0) {
    m.fill('0');
  } else if (last < kSignificant) {
    bool up = m[last + 1] >= '5';
    for (int j = last + 1; j <= kSignificant; ++j) m[j] = '0';
    for (int j = last; up && j >= 0; --j) {
      if (m[j] == '9') {
        m[j] = '0';
      } else {
        ++m[j];
        up = false;
      }
    }
  }
  // Digit of 10^p, for any p.
  auto digit = [&](int p) {
    int j = exp + 1 - p;
    return j >= 0 && j <= kSignificant ? m[j] : '0';
  };
  int top = std::max(exp + 1, 0);  // highest power that may be non-zero
  while (top > 0 && digit(top) == '0') --top;
  out.int_len = 0;
  for (int p = top; p >= 0; --p) out.int_digits[out.int_len++] = digit(p);
  for (int p = 1; p <= places; ++p) out.frac_digits[p - 1] = digit(-p);
}

bool IsZero(const DecimalForm& d, int places) {
  if (d.int_len != 1 || d.int_digits[0] != '0') return false;
  for (int i = 0; i < places; ++i)
    if (d.frac_digits[i] != '0') return false;
  return true;
}

// A field of "#" alone written with a whole value of up to 15 digits, as
// FormatField writes it: the digits to the right, a "-" in front of them,
// blanks before; stars when they do not fit. False for any other.
bool FormatWholeField(std::string_view field, double value, Text& out) {
  if (!(std::fabs(value) < 1e15) || value != std::trunc(value) ||
      field.find_first_not_of('#') != std::string_view::npos)
    return false;
  char digits[24];
  digits[0] = '-';
  const bool negative = value < 0;  // -0 writes as 0
  auto r = std::to_chars(digits + 1, digits + sizeof digits, static_cast<std::int64_t>(std::fabs(value)));
  const std::string_view shown(negative ? digits : digits + 1,
                               static_cast<std::size_t>(r.ptr - digits) - !negative);
  if (shown.size() > field.size()) {
    out += std::string(field.size(), '*');
    return true;
  }
  for (std::size_t k = shown.size(); k < field.size(); ++k) out.push_back(' ');
  out += shown;
  return true;
}

// The field of a picture written with the value, appended to out.
void FormatField(std::string_view field, double value, Text& out) {
  if (FormatWholeField(field, value, out)) return;
  int n = static_cast<int>(field.size());
  int point = -1;
  for (int i = 0; i < n; ++i)
    if (field[i] == ',' || field[i] == '.') point = i;
  int int_positions = 0;
  int places = 0;
  char fill = ' ';
  bool has_dollar = false, has_sign_position = false;
  for (int i = 0; i < n; ++i) {
    char c = field[i];
    if (IsDigitPosition(c)) (point >= 0 && i > point ? places : int_positions)++;
    if (c == '*') fill = '*';
    if (c == '@') fill = '0';
    if (c == '$') has_dollar = true;
    if (c == '+' || c == '-') has_sign_position = true;
  }
  const bool finite = std::isfinite(value);
  DecimalForm d;
  if (finite) RoundDecimal(std::fabs(value), places, d);
  bool fits = finite;
  const bool negative = std::signbit(value) && !std::isnan(value) && (!fits || !IsZero(d, places));
  const bool float_dollar = has_dollar && fill != '0';
  const bool float_minus = negative && !has_sign_position && fill == ' ';
  int floats = (float_dollar ? 1 : 0) + (float_minus ? 1 : 0);
  // A value below one may leave out its "0" when the field has no room.
  if (fits && d.int_len == 1 && d.int_digits[0] == '0' && 1 + floats > int_positions) d.int_len = 0;
  if (fits && d.int_len + floats > int_positions) fits = false;

  // The field is written in place: out[at + i] is position i, as far as
  // the text holds it.
  const std::size_t at = out.size();
  out += field;
  auto put = [&](int i, char c) {
    std::size_t k = at + static_cast<std::size_t>(i);
    if (k < out.size()) out[k] = c;
  };
  for (int i = 0; i < n; ++i) {
    char c = field[i];
    if (c == '+')
      put(i, negative ? '-' : '+');
    else if (c == '-')
      put(i, negative ? '-' : ' ');
  }
  if (!fits) {
    for (int i = 0; i < n; ++i)
      if (IsDigitPosition(field[i])) put(i, '*');
    return;
  }
  int f = 0;
  for (int i = point + 1; point >= 0 && i < n; ++i)
    if (IsDigitPosition(field[i])) put(i, d.frac_digits[f++]);
  // Integer digits right to left, then the floating "$" and "-" directly in
  // front of the first digit; separators stay only between digits.
  std::array<char, 2> float_chars{};
  int nfloat = 0, placed = 0;
  if (float_dollar) float_chars[nfloat++] = '$';
  if (float_minus) float_chars[nfloat++] = '-';
  int left = d.int_len;
  int end = point >= 0 ? point : n;
  for (int i = end - 1; i >= 0; --i) {
    char c = field[i];
    bool digit_pos = IsDigitPosition(c);
    bool separator = c == ',' || c == '.';
    if (!digit_pos && !separator) continue;
    if (left > 0) {
      if (digit_pos) put(i, d.int_digits[--left]);
      continue;
    }
    if (placed < nfloat) {
      put(i, float_chars[placed++]);
      continue;
    }
    put(i, fill);
  }
}

}  // namespace

Text FormatNumberPicture(std::string_view picture, double value) {
  picture = picture.substr(0, std::min(picture.size(), platform::kTextMax));
  std::size_t start = 0;
  while (start < picture.size() && !IsFieldChar(picture[start])) ++start;
  if (start == picture.size()) return Text(picture);
  std::size_t end = start;
  while (end < picture.size() && IsFieldChar(picture[end])) ++end;
  Text out(picture.substr(0, start));
  FormatField(picture.substr(start, end - start), value, out);
  out += picture.substr(end);
  return out;
}

Text FormatNumber(double value) {
  // A whole number that fits the default picture's 15 integer positions
  // (14 digits and the sign when negative) leaves only zeros after the
  // point: its digits.
  if (value > -1e14 && value < 1e15 && value == std::trunc(value)) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    return Text(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  Text t = FormatNumberPicture(kDefaultPicture, value);
  std::string_view v = t.view();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  if (v.find('.') != std::string_view::npos) {
    while (!v.empty() && v.back() == '0') v.remove_suffix(1);
    if (!v.empty() && v.back() == '.') v.remove_suffix(1);
  }
  return v.empty() ? Text("0") : Text(v);
}

namespace {

// An optional sign and decimal digits, or "$" and hex digits, blanks around
// ignored; the value must lie between lowest and highest (a hex number
// between 0 and highest). Both bounds lie within 2^62 either way.
std::optional<std::int64_t> ParseWhole(std::string_view s, std::int64_t lowest, std::int64_t highest) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  if (s[0] == '$') {
    s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s) {
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                     : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
      if (v > highest) return std::nullopt;
    }
    return v;
  }
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  const std::int64_t magnitude = neg ? -lowest : highest;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > magnitude) return std::nullopt;
  }
  return neg ? -v : v;
}

}  // namespace

std::optional<std::int32_t> ParsePlainInteger(std::string_view s) {
  std::optional<std::int64_t> v = ParseWhole(s, -2147483648LL, 2147483647LL);
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<std::int64_t> ParseByteCount(std::string_view s) {
  return ParseWhole(s, -kLargestExactWhole, kLargestExactWhole);
}

}  // namespace vars
