// The search of a file for a text: Boyer-Moore with one skip table of 256
// entries (the Horspool form). Upper-casing every byte of the file before
// comparing equals upper-casing only the bytes the search looks at, so the
// table maps each raw byte through the fold and no upper-cased copy of a
// block is made.
//
// Testing 32 (or 16) positions at once for the text's first and last byte,
// each standing for the raw bytes that fold to it, and comparing only where
// both fit, runs faster than skipping for texts of every length; skipping
// is left for a first or last byte that too many raw bytes fold to. A
// single byte that folds from no other is found by memchr.
//
// A regular file is scanned where it lies in the page cache, mapped a
// window at a time, which saves the copy a read makes; the rest, and any
// file that cannot be mapped, is read a block at a time.
#include "io/file_search.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
// The header is written for C and for g++, which knows C's _Bool.
#define _Bool bool  // NOLINT(bugprone-reserved-identifier): the header's own name
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif
#endif

#include "platform/cp437.h"
#include "platform/process.h"

namespace io {

namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
constexpr std::size_t kLost = static_cast<std::size_t>(-2);  // a page of the mapping is gone
constexpr std::int64_t kMapAtLeast = 4 * static_cast<std::int64_t>(kSearchBlock);  // smaller rests are read

std::size_t ClassOf(const Searcher& s, std::uint8_t folded, std::array<std::uint8_t, kClassMax>& out) {
  std::size_t count = 0;
  for (int b = 0; b < 256; ++b)
    if (s.fold[b] == folded) {
      if (count < kClassMax) out[count] = static_cast<std::uint8_t>(b);
      ++count;
    }
  return count;
}

bool MatchesAt(const Searcher& s, const std::uint8_t* p) {
  for (std::size_t j = 0; j < s.m; ++j)
    if (s.fold[p[j]] != s.pat[j]) return false;
  return true;
}

std::size_t ScanSkipping(const Searcher& s, const std::uint8_t* p, std::size_t from, std::size_t len) {
  const std::uint8_t last = s.pat[s.m - 1];
  for (std::size_t i = from; i + s.m <= len;) {
    std::uint8_t b = p[i + s.m - 1];
    if (s.fold[b] == last && MatchesAt(s, p + i)) return i;
    i += s.skip[b];
  }
  return kNotFound;
}

#if defined(__x86_64__)
// A byte class as 32 copies of each of its bytes, made once a scan.
struct WideClass {
  __m256i bytes[kClassMax];
  std::size_t count;
};

__attribute__((target("avx2"))) inline WideClass MakeWideClass(const std::array<std::uint8_t, kClassMax>& cls,
                                                               std::size_t count) {
  WideClass w;
  w.count = count;
  for (std::size_t k = 0; k < count; ++k) w.bytes[k] = _mm256_set1_epi8(static_cast<char>(cls[k]));
  return w;
}

// Single says the class is one byte, as every class is when nothing folds.
template <bool Single>
__attribute__((target("avx2"))) inline __m256i InClassWide(__m256i v, const WideClass& c) {
  __m256i hit = _mm256_cmpeq_epi8(v, c.bytes[0]);
  if (!Single)
    for (std::size_t k = 1; k < c.count; ++k) hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, c.bytes[k]));
  return hit;
}

// The positions of 32 from at whose first and last byte fit.
template <bool Single>
__attribute__((target("avx2"))) inline __m256i PairHits(const std::uint8_t* p, std::size_t at, std::size_t back,
                                                        const WideClass& first, const WideClass& last) {
  __m256i hit = InClassWide<Single>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at)), first);
  if (back > 0)
    hit = _mm256_and_si256(
        hit, InClassWide<Single>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + back)), last));
  return hit;
}

// The first of the marked positions from at where the whole text is.
std::size_t Verify(const Searcher& s, const std::uint8_t* p, std::size_t at, std::uint32_t mask) {
  for (; mask; mask &= mask - 1) {
    std::size_t pos = at + static_cast<std::size_t>(__builtin_ctz(mask));
    if (MatchesAt(s, p + pos)) return pos;
  }
  return kNotFound;
}

// Positions from i on whose first and last byte fit, 64 and then 32 at a
// time; i is left where fewer than 32 remain.
template <bool Single>
__attribute__((target("avx2"))) std::size_t ScanPairsWideOf(const Searcher& s, const std::uint8_t* p,
                                                            std::size_t len, std::size_t& i) {
  const WideClass first = MakeWideClass(s.first_class, s.first_count);
  const WideClass last = MakeWideClass(s.last_class, s.last_count);
  const std::size_t m = s.m;
  const std::size_t back = m - 1;
  // The position in a local: through the reference, every step would
  // store it and read the text's length again.
  std::size_t j = i;
  for (; j + 63 + m <= len; j += 64) {
    const __m256i a = PairHits<Single>(p, j, back, first, last);
    const __m256i b = PairHits<Single>(p, j + 32, back, first, last);
    const __m256i any = _mm256_or_si256(a, b);
    if (_mm256_testz_si256(any, any)) continue;
    std::size_t at = Verify(s, p, j, static_cast<std::uint32_t>(_mm256_movemask_epi8(a)));
    if (at == kNotFound) at = Verify(s, p, j + 32, static_cast<std::uint32_t>(_mm256_movemask_epi8(b)));
    if (at != kNotFound) return at;
  }
  for (; j + 31 + m <= len; j += 32) {
    std::size_t at = Verify(
        s, p, j, static_cast<std::uint32_t>(_mm256_movemask_epi8(PairHits<Single>(p, j, back, first, last))));
    if (at != kNotFound) return at;
  }
  i = j;
  return kNotFound;
}

std::size_t ScanPairsWide(const Searcher& s, const std::uint8_t* p, std::size_t len, std::size_t& i) {
  return s.first_count == 1 && s.last_count == 1 ? ScanPairsWideOf<true>(s, p, len, i)
                                                 : ScanPairsWideOf<false>(s, p, len, i);
}

// The same 16 at a time, with the instructions every x86-64 has.
std::size_t ScanPairsNarrow(const Searcher& s, const std::uint8_t* p, std::size_t len, std::size_t& i) {
  auto in_class = [](__m128i v, const std::array<std::uint8_t, kClassMax>& cls, std::size_t count) {
    __m128i hit = _mm_setzero_si128();
    for (std::size_t k = 0; k < count; ++k)
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(cls[k]))));
    return hit;
  };
  for (; i + 15 + s.m <= len; i += 16) {
    __m128i hit =
        in_class(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), s.first_class, s.first_count);
    if (s.m > 1)
      hit = _mm_and_si128(hit, in_class(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + s.m - 1)),
                                        s.last_class, s.last_count));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask; mask &= mask - 1) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (MatchesAt(s, p + at)) return at;
    }
  }
  return kNotFound;
}

// The C library has asked the processor (and the system, for the AVX
// state) at its start; the compiler's own look would ask again, with a
// constructor of some dozen CPUID instructions at every start of the
// program, each of them a trap to the hypervisor on a virtual machine.
#if __has_include(<sys/platform/x86.h>)
const bool kHasAvx2 = CPU_FEATURE_ACTIVE(AVX2);
#else
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif
#endif

// The first occurrence in p[0, len), or kNotFound.
std::size_t Scan(const Searcher& s, const std::uint8_t* p, std::size_t len) {
  if (s.m == 1 && s.first_count == 1) {
    const void* hit = std::memchr(p, s.first_class[0], len);
    return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p) : kNotFound;
  }
  std::size_t i = 0;
#if defined(__x86_64__)
  if (s.first_count <= kClassMax && s.last_count <= kClassMax) {
    std::size_t at = kHasAvx2 ? ScanPairsWide(s, p, len, i) : kNotFound;
    if (at == kNotFound) at = ScanPairsNarrow(s, p, len, i);
    if (at != kNotFound) return at;
  }
#endif
  return ScanSkipping(s, p, i, len);
}

// A file that shrinks while it is mapped leaves pages whose access raises
// SIGBUS. While mapped bytes are looked at, the handler ends that look when
// the fault lies inside them; any other fault goes to the handler in force
// before, which takes the access when it repeats. The handler stays in
// force while a scan or a kept view needs it.
struct MapGuard {
  sigjmp_buf resume;
  const std::uint8_t* volatile lo = nullptr;  // the bytes being looked at
  const std::uint8_t* volatile hi = nullptr;
  struct sigaction saved {};
  int holders = 0;  // scans and mapped views
};

MapGuard g_map_guard;

void OnBusError(int sig, siginfo_t* info, void*) {
  const auto* at = static_cast<const std::uint8_t*>(info->si_addr);
  if (at >= g_map_guard.lo && at < g_map_guard.hi) siglongjmp(g_map_guard.resume, 1);
  sigaction(sig, &g_map_guard.saved, nullptr);
}

void GuardMappings() {
  if (g_map_guard.holders++ > 0) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO;
  sigaction(SIGBUS, &sa, &g_map_guard.saved);
}

void UnguardMappings() {
  g_map_guard.lo = nullptr;
  g_map_guard.hi = nullptr;
  if (--g_map_guard.holders == 0) sigaction(SIGBUS, &g_map_guard.saved, nullptr);
}

// Runs look over the mapped bytes [lo, hi), between GuardMappings and
// UnguardMappings; false when a page of them could not be read. The signal
// mask is not saved (that would be a system call each time): a fault
// leaves SIGBUS blocked, and it is unblocked here.
template <typename Look>
bool Guarded(const std::uint8_t* lo, const std::uint8_t* hi, Look look) {
  if (sigsetjmp(g_map_guard.resume, 0) != 0) {
    g_map_guard.lo = nullptr;
    g_map_guard.hi = nullptr;
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    return false;
  }
  g_map_guard.lo = lo;
  g_map_guard.hi = hi;
  look();
  g_map_guard.lo = nullptr;
  g_map_guard.hi = nullptr;
  return true;
}

// Scan over mapped bytes; kLost when a page of them could not be read.
std::size_t ScanMapped(const Searcher& s, const std::uint8_t* p, std::size_t len) {
  std::size_t at = kNotFound;
  return Guarded(p, p + len, [&] { at = Scan(s, p, len); }) ? at : kLost;
}

std::size_t HeadFor(std::size_t m) { return (m - 1 + kSearchPage - 1) / kSearchPage * kSearchPage; }

// The mapped part of the search: windows of the file from `from` to its
// size as it is now. Returns the offset of the occurrence or -1; `from` is
// left at the first position still to be looked at by reading (the last
// m-1 bytes, what was added meanwhile, or all from a window that could
// not be mapped or lost pages).
std::int64_t FindMapped(const Searcher& s, int fd, std::int64_t& from) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size - from < kMapAtLeast) return -1;
  const std::int64_t end = st.st_size;
  const auto m = static_cast<std::int64_t>(s.m);
  const std::size_t head = HeadFor(s.m);
  std::int64_t found = -1;
  GuardMappings();
  while (found < 0 && end - from >= m) {
    platform::PollExitSignal();
    // The window decides the positions from `from` to its end less the
    // head; their texts reach into the head.
    const std::int64_t base =
        from / static_cast<std::int64_t>(kSearchPage) * static_cast<std::int64_t>(kSearchPage);
    const auto span = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(kSearchWindow + head), end - base));
    void* map = mmap(nullptr, span, PROT_READ, MAP_SHARED, fd, base);
    if (map == MAP_FAILED) break;
    madvise(map, span, MADV_SEQUENTIAL);
    const auto skip = static_cast<std::size_t>(from - base);
    const std::size_t at = ScanMapped(s, static_cast<const std::uint8_t*>(map) + skip, span - skip);
    munmap(map, span);
    if (at == kLost) break;
    if (at != kNotFound)
      found = from + static_cast<std::int64_t>(at);
    else
      from = base + static_cast<std::int64_t>(span) - m + 1;
  }
  UnguardMappings();
  return found;
}

// The read part of the search, from `from` to the end of the data.
std::int64_t FindRead(const Searcher& s, int fd, std::int64_t from) {
  const std::size_t m = s.m;
  // Each read lands where the buffer's address matches the file offset
  // within a page, and every read but the first ends on a page boundary of
  // the file: the kernel copies from its page cache several times slower
  // into a destination a few bytes ahead of the source than into one that
  // lines up. In front of the place a read lands, the head keeps the last
  // m-1 bytes of the previous block, so that an occurrence across two
  // blocks is found. The buffer is not cleared: only what a read fills is
  // looked at, and a small file touches few of its pages.
  const std::size_t head = HeadFor(m);
  const std::size_t size = head + kSearchBlock;
#ifdef __cpp_lib_smart_ptr_for_overwrite
  auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(size + kSearchPage);
#else
  std::unique_ptr<std::uint8_t[]> storage(new std::uint8_t[size + kSearchPage]);
#endif
  void* aligned = storage.get();
  std::size_t space = size + kSearchPage;
  std::uint8_t* const buf = static_cast<std::uint8_t*>(std::align(kSearchPage, size, aligned, space));
  std::size_t kept = 0;
  std::int64_t pos = from;  // file offset of the next read
  for (;;) {
    platform::PollExitSignal();  // once a block: a search through /dev/zero never ends by itself
    const std::size_t lead = static_cast<std::size_t>(pos) % kSearchPage;
    std::uint8_t* const dest = buf + head + lead;
    ssize_t n = pread(fd, dest, kSearchBlock - lead, pos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    const std::size_t len = kept + static_cast<std::size_t>(n);
    std::size_t at = Scan(s, dest - kept, len);
    if (at != kNotFound) return pos - static_cast<std::int64_t>(kept) + static_cast<std::int64_t>(at);
    pos += n;
    const std::size_t keep = std::min(m - 1, len);
    std::memmove(buf + head + static_cast<std::size_t>(pos) % kSearchPage - keep, dest + n - keep, keep);
    kept = keep;
  }
}

}  // namespace

Searcher MakeSearcher(std::string_view text, bool fold) {
  Searcher s;
  s.m = text.size();
  for (int b = 0; b < 256; ++b) s.fold[b] = fold ? platform::kUpperCase[b] : static_cast<std::uint8_t>(b);
  for (std::size_t j = 0; j < s.m; ++j) s.pat[j] = s.fold[static_cast<std::uint8_t>(text[j])];
  std::array<std::size_t, 256> shift_of;
  shift_of.fill(s.m);
  for (std::size_t j = 0; j + 1 < s.m; ++j) shift_of[s.pat[j]] = s.m - 1 - j;
  for (int b = 0; b < 256; ++b) s.skip[b] = shift_of[s.fold[b]];
  s.first_count = ClassOf(s, s.pat[0], s.first_class);
  s.last_count = ClassOf(s, s.pat[s.m - 1], s.last_class);
  return s;
}

std::int64_t FindInFile(int fd, std::int64_t start, const Searcher& searcher) {
  std::int64_t from = start;
  std::int64_t found = FindMapped(searcher, fd, from);
  return found >= 0 ? found : FindRead(searcher, fd, from);
}

std::int64_t FindInFile(int fd, std::int64_t start, std::string_view text, bool fold) {
  return text.empty() ? -1 : FindInFile(fd, start, MakeSearcher(text, fold));
}

std::int64_t FindInMapping(const std::uint8_t* p, std::size_t len, std::string_view text, bool fold) {
  if (text.empty()) return -1;
  const Searcher searcher = MakeSearcher(text, fold);
  GuardMappings();
  const std::size_t at = ScanMapped(searcher, p, len);
  UnguardMappings();
  return at == kLost ? -2 : at == kNotFound ? -1 : static_cast<std::int64_t>(at);
}

std::int64_t LineStartBefore(int fd, std::int64_t pos) {
  char buf[4096];
  while (pos > 0) {
    std::int64_t from = std::max<std::int64_t>(0, pos - static_cast<std::int64_t>(sizeof buf));
    platform::PollExitSignal();
    ssize_t n = pread(fd, buf, static_cast<std::size_t>(pos - from), from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return pos;
    for (ssize_t i = n; i > 0; --i)
      if (buf[i - 1] == '\r' || buf[i - 1] == '\n') return from + i;
    pos = from;
  }
  return 0;
}

SearchView::~SearchView() { DropView(*this); }

void DropView(SearchView& v) {
  if (!v.map) return;
  munmap(const_cast<std::uint8_t*>(v.map), v.span);
  v.map = nullptr;
  v.span = 0;
  UnguardMappings();
}

namespace {

// Maps the window of the view that starts at the page of from, with room
// for a text of m bytes beginning there; false when it cannot be mapped.
bool MapWindow(SearchView& v, int fd, std::int64_t from, std::size_t m) {
  DropView(v);
  const auto page = static_cast<std::int64_t>(kSearchPage);
  const std::int64_t base = from / page * page;
  const auto span = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(kViewWindow + HeadFor(m)), v.size - base));
  void* map = mmap(nullptr, span, PROT_READ, MAP_SHARED, fd, base);
  if (map == MAP_FAILED) return false;
  madvise(map, span, MADV_SEQUENTIAL);
  GuardMappings();
  v.map = static_cast<const std::uint8_t*>(map);
  v.span = span;
  v.base = base;
  return true;
}

// The end of the line from p on within len bytes: its first CR or LF, or len.
std::size_t LineEndIn(const std::uint8_t* p, std::size_t len) {
  const void* lf = std::memchr(p, '\n', len);
  const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - p) : len;
  const void* cr = std::memchr(p, '\r', end);
  return cr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - p) : end;
}

}  // namespace

ViewFind FindInView(SearchView& v, int fd, std::int64_t start, const Searcher& s) {
  ViewFind r;
  const auto m = static_cast<std::int64_t>(s.m);
  std::int64_t from = start;
  std::size_t at = kNotFound;
  for (;;) {
    if (v.size - from < m) {
      r.found = -1;
      return r;
    }
    if (!v.map || from < v.base || from + m > v.base + static_cast<std::int64_t>(v.span)) {
      platform::PollExitSignal();
      if (!MapWindow(v, fd, from, s.m)) return r;
    }
    const auto skip = static_cast<std::size_t>(from - v.base);
    if (!Guarded(v.map, v.map + v.span, [&] { at = Scan(s, v.map + skip, v.span - skip); })) {
      DropView(v);
      return r;
    }
    if (at != kNotFound) break;
    const std::int64_t end = v.base + static_cast<std::int64_t>(v.span);
    if (end >= v.size) {
      r.found = -1;
      return r;
    }
    from = end - m + 1;
  }
  // The line starts behind the last CR or LF before the occurrence; where
  // the window holds none, the file is read before it.
  const std::size_t hit = static_cast<std::size_t>(from - v.base) + at;
  const std::uint8_t* begin = v.map;
  if (!Guarded(v.map, v.map + v.span, [&] {
        if (const void* lf = memrchr(v.map, '\n', hit)) begin = static_cast<const std::uint8_t*>(lf) + 1;
        if (const void* cr = memrchr(begin, '\r', static_cast<std::size_t>(v.map + hit - begin)))
          begin = static_cast<const std::uint8_t*>(cr) + 1;
      })) {
    DropView(v);
    return r;
  }
  r.found = v.base + static_cast<std::int64_t>(hit);
  r.line_start = begin != v.map || v.base == 0 ? v.base + (begin - v.map) : LineStartBefore(fd, v.base);
  return r;
}

std::size_t CopyFromView(SearchView& v, std::int64_t pos, char* out, std::size_t room) {
  const std::int64_t end = v.base + static_cast<std::int64_t>(v.span);
  if (!v.map || pos < v.base || pos >= end) return 0;
  const std::uint8_t* const from = v.map + (pos - v.base);
  const std::size_t len = std::min(room, static_cast<std::size_t>(end - pos));
  std::size_t n = 0;
  if (!Guarded(v.map, v.map + v.span, [&] {
        n = std::min(len, LineEndIn(from, len) + 2);
        std::memcpy(out, from, n);
      })) {
    DropView(v);
    return 0;
  }
  return n;
}

}  // namespace io
