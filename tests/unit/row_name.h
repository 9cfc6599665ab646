// Test support: names for the rows of the tables of cases, so that a
// failing row is named in the test's name and not by its number alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace unit {

// Row index's name, from a text of the row: the index (which keeps rows of
// the same text apart), then the text's ASCII letters and digits, each run
// of other bytes one "_", up to 32 of them. A text of none is spelled out
// a byte at a time ("at_at" for "@@"); an empty one is "empty".
inline std::string RowName(std::size_t index, std::string_view text) {
  const auto alnum = [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  std::string name = std::to_string(index) + "_";
  const std::size_t most = name.size() + 32;
  if (text.empty()) return name + "empty";
  if (std::none_of(text.begin(), text.end(), alnum)) {
    static constexpr std::string_view kPunctuation = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    static constexpr std::string_view kSpelled[] = {
        "blank", "bang",  "quote",     "hash", "dollar", "pct",        "amp",   "apos", "lp",  "rp", "star",
        "plus",  "comma", "minus",     "dot",  "slash",  "colon",      "semi",  "lt",   "eq",  "gt", "q",
        "at",    "lb",    "backslash", "rb",   "caret",  "underscore", "grave", "lc",   "bar", "rc", "tilde"};
    for (unsigned char c : text) {
      if (name.size() >= most) break;
      if (name.back() != '_') name += '_';
      const std::size_t k = kPunctuation.find(static_cast<char>(c));
      if (k != std::string_view::npos) {
        name += kSpelled[k];
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "x%02X", c);
        name += hex;
      }
    }
    return name;
  }
  for (unsigned char c : text) {
    if (name.size() >= most) break;
    if (alnum(c)) {
      name += static_cast<char>(c);
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  if (name.back() == '_') name.pop_back();
  return name;
}

// The name generator of a table whose rows are named by one of their texts.
template <class Row, class Field>
auto NameBy(Field Row::*field) {
  return [field](const ::testing::TestParamInfo<Row>& info) {
    return RowName(info.index, std::string_view(info.param.*field));
  };
}

}  // namespace unit
