// Searching a file for a text ("/SEARCH") and finding the start of the
// line that holds an offset. Offsets are 64-bit byte offsets of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace io {

// The most the search reads at a time, and the page its reads line up with.
inline constexpr std::size_t kSearchBlock = 256 * 1024;
inline constexpr std::size_t kSearchPage = 4096;
// A regular file is mapped this much at a time, plus a page for a text
// that reaches beyond (longer texts: as many pages as they need).
inline constexpr std::size_t kSearchWindow = std::size_t{4} << 20;

inline constexpr std::size_t kClassMax = 8;  // raw bytes one folded byte may stand for

// A text of 1 to 255 bytes made ready to be searched for, bytes
// upper-cased before comparing or not: what the search needs of the text.
struct Searcher {
  std::size_t m = 0;                     // length of the text
  std::array<std::uint8_t, 256> fold{};  // each raw byte as it compares
  std::array<std::uint8_t, 255> pat{};   // the text, folded
  std::array<std::size_t, 256> skip{};   // shift for the raw byte under the text's last position
  std::array<std::uint8_t, kClassMax> first_class{},
      last_class{};                             // raw bytes that fold to the first and last byte
  std::size_t first_count = 0, last_count = 0;  // bytes in each class; more than kClassMax: no parallel test
};

// The searcher for a text of 1 to 255 bytes.
Searcher MakeSearcher(std::string_view text, bool fold);
// The offset of the first occurrence of the searcher's text in the file
// from start on; -1 when none.
std::int64_t FindInFile(int fd, std::int64_t start, const Searcher& searcher);
// The same for a text, bytes upper-cased before comparing when fold is
// set; -1 also for an empty text.
std::int64_t FindInFile(int fd, std::int64_t start, std::string_view text, bool fold);
// The same over len bytes of a mapped file from p on, the offset from p;
// -2 when a page of them is gone (the file shrank while mapped).
std::int64_t FindInMapping(const std::uint8_t* p, std::size_t len, std::string_view text, bool fold);
// The start of the line holding the offset: just behind the last CR or LF
// before it, or 0.
std::int64_t LineStartBefore(int fd, std::int64_t pos);

// The window a channel keeps of its file: smaller than a search's own, so
// that the pages it has scanned, which stay with the process while the
// window is kept, add little to its memory.
inline constexpr std::size_t kViewWindow = std::size_t{512} << 10;

// A window of a regular file mapped for searching, kept from one search of
// a channel to the next while the file stays as it was: a search then
// scans it, finds the start of the line and a read fills its buffer from it,
// without a system call. While a view is mapped, the handler that ends a
// scan of a page that is gone (the file shrank) stays in force.
struct SearchView {
  const std::uint8_t* map = nullptr;  // the window; null: none mapped
  std::size_t span = 0;               // bytes mapped
  std::int64_t base = 0;              // file offset of map[0], a page boundary
  std::int64_t size = 0;              // the file's size when it was last looked at
  SearchView() = default;
  SearchView(const SearchView&) = delete;
  SearchView& operator=(const SearchView&) = delete;
  ~SearchView();
};
// Unmaps the view's window.
void DropView(SearchView& view);

// What a search of a view found.
struct ViewFind {
  // The offset of the occurrence; -1: none up to the view's size; -2: the
  // view cannot tell (a window that could not be mapped, a page gone).
  std::int64_t found = -2;
  std::int64_t line_start = 0;  // the start of the line holding it
};
// The first occurrence of the searcher's text from start on in the file of
// fd (the view's), windows mapped as needed, up to the view's size.
ViewFind FindInView(SearchView& view, int fd, std::int64_t start, const Searcher& searcher);
// Copies the file's bytes from pos on as a read of room bytes there would
// give them (room, or up to the file's end), where the view's window holds
// them all: the count copied, 0 when it does not or a page is gone.
std::size_t CopyFromView(SearchView& view, std::int64_t pos, char* out, std::size_t room);

}  // namespace io
