// Text: the interpreter's one string type.
//
// Every text a script sees is a byte string in code page 437 of at most 255
// characters; an operation that would make it longer cuts it at 255. The
// storage is inline, so texts are passed around by value on the hot paths
// (tokenizer, substitution, evaluator) without touching the heap.
//
// Positions in the script language count from 1; the member functions here
// use C++'s 0-based indexes. Helpers that follow the language's 1-based rules
// say so in their names or comments.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kTextMax = 255;

class Text {
 public:
  // The buffer is left uninitialised: only the first size() bytes are ever
  // read, and copies move just those.
  Text() {}                                             // NOLINT: the buffer needs no initialisation
  Text(std::string_view s) { assign(s); }               // NOLINT: implicit on purpose
  Text(const char* s) { assign(std::string_view(s)); }  // NOLINT
  Text(const Text& o) : len_(o.len_) { std::memcpy(buf_.data(), o.buf_.data(), len_); }
  Text& operator=(const Text& o) {
    if (this != &o) {
      len_ = o.len_;
      std::memcpy(buf_.data(), o.buf_.data(), len_);
    }
    return *this;
  }

  void assign(std::string_view s) {
    len_ = static_cast<std::uint8_t>(std::min(s.size(), kTextMax));
    if (len_) std::memcpy(buf_.data(), s.data(), len_);
  }
  // Appends what fits; the rest is cut.
  void append(std::string_view s) {
    std::size_t room = kTextMax - len_;
    std::size_t n = std::min(room, s.size());
    if (n) std::memcpy(buf_.data() + len_, s.data(), n);
    len_ = static_cast<std::uint8_t>(len_ + n);
  }
  void push_back(char c) {
    if (len_ < kTextMax) buf_[len_++] = c;
  }
  void pop_back() {
    if (len_) --len_;
  }
  void clear() { len_ = 0; }
  // Keeps the first n characters (n larger than the size changes nothing).
  void truncate(std::size_t n) {
    if (n < len_) len_ = static_cast<std::uint8_t>(n);
  }
  bool full() const { return len_ == kTextMax; }

  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  const char* data() const { return buf_.data(); }
  char* data() { return buf_.data(); }
  char operator[](std::size_t i) const { return buf_[i]; }
  char& operator[](std::size_t i) { return buf_[i]; }
  char front() const { return buf_[0]; }
  char back() const { return buf_[len_ - 1]; }
  std::string_view view() const { return {buf_.data(), len_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  Text& operator+=(std::string_view s) {
    append(s);
    return *this;
  }
  Text& operator+=(char c) {
    push_back(c);
    return *this;
  }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  // Exact overloads, so that neither operand needs a conversion.
  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const Text& a, const char* b) { return a.view() == std::string_view(b); }

 private:
  std::uint8_t len_ = 0;            // number of characters in use
  std::array<char, kTextMax> buf_;  // the characters, code page 437
};

inline Text operator+(Text a, std::string_view b) {
  a.append(b);
  return a;
}

}  // namespace platform
