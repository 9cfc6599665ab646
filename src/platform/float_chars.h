// Doubles to and from decimal text: the standard library's conversions
// where it has them, the C library's where it lacks them (the web build's
// C++ library); both round correctly, so the text is the same.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

// d.ddd...e+XX with precision fraction digits.
inline std::to_chars_result ScientificChars(char* first, char* last, double v, int precision) {
#ifdef __cpp_lib_to_chars
  return std::to_chars(first, last, v, std::chars_format::scientific, precision);
#else
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", precision, v);
  if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
  return {first + n, std::errc()};
#endif
}

// A decimal number (digits, an optional fraction and exponent) at the front.
inline std::from_chars_result DoubleFromChars(const char* first, const char* last, double& v) {
#ifdef __cpp_lib_to_chars
  return std::from_chars(first, last, v);
#else
  const std::string text(first, last);
  if (text.empty() || !(text[0] == '.' || (text[0] >= '0' && text[0] <= '9')))
    return {first, std::errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(text.c_str(), &end);
  const char* ptr = first + (end - text.c_str());
  if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
  v = d;
  return {ptr, std::errc()};
#endif
}

}  // namespace platform
