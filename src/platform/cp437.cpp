// Code page 437 tables and conversions.
#include "platform/cp437.h"

#include <algorithm>

namespace platform {

// The case tables, 16 bytes a row.
// clang-format off
const std::array<std::uint8_t, 256> kUpperCase = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,
     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
     32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
     64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
     80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,
     96,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
     80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90, 123, 124, 125, 126, 127,
    128, 154, 144,  65, 142,  65, 143, 128,  69,  69,  69,  73,  73,  73, 142, 143,
    144, 146, 146,  79, 153,  79,  85,  85,  89, 153, 154, 155, 156, 157, 158, 159,
     65,  73,  79,  85, 165, 165,  65,  79, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191,
    192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
    224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239,
    240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};

// Not the inverse of kUpperCase: 131 upper-cases to plain 65 ("A"), which lower-cases to 97, so
// the accent is lost for good. Pairs such as 129 and 154, or 164 and 165, do map back to each
// other.
const std::array<std::uint8_t, 256> kLowerCase = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,
     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
     32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
     64,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,  91,  92,  93,  94,  95,
     96,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
    135, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 132, 134,
    130, 145, 145, 147, 148, 149, 150, 151, 152, 148, 129, 155, 156, 157, 158, 159,
    160, 161, 162, 163, 164, 164, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191,
    192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
    224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239,
    240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};
// clang-format on

namespace {

// Inverts the compact list of groups into a table indexed by byte, so a lookup is one array
// access.
constexpr std::array<char, 256> MakeLineDrawing() {
  struct Group {
    std::string_view codes;  // code page 437 bytes
    char letter;
  };
  // Each literal becomes a string_view whose length ends at the first zero byte, so byte 0 cannot
  // be listed here. No byte stands in two groups; if one did, the later group would win.
  constexpr Group kGroups[] = {
      {"\xC4\xCD", 'q'},
      {"\xB3\xBA", 'x'},
      {"\xDA\xC9\xD5\xD6", 'l'},
      {"\xBF\xBB\xB8\xB7", 'k'},
      {"\xC0\xC8\xD4\xD3", 'm'},
      {"\xD9\xBC\xBE\xBD", 'j'},
      {"\xC3\xCC\xC6\xC7", 't'},
      {"\xB4\xB9\xB5\xB6", 'u'},
      {"\xC2\xCB\xD1\xD2", 'w'},
      {"\xC1\xCA\xCF\xD0", 'v'},
      {"\xC5\xCE\xD8\xD7", 'n'},
      {"\xB0", 'h'},
      {"\xB1\xB2", 'a'},
      {"\xDB\xDC\xDD\xDE\xDF\xFE", '0'},
      {"\xF8", 'f'},
      {"\xF1", 'g'},
      {"\xF2", 'z'},
      {"\xF3", 'y'},
      {"\xE3", '{'},
      {"\x9C", '}'},
      {"\x07\xF9\xFA", '~'},
      {"\x04", '`'},
      {"\x18\x1E", '-'},
      {"\x19\x1F", '.'},
      {"\x1A\x10", '+'},
      {"\x1B\x11", ','},
  };
  // Value-initialised, so a byte that no group names keeps 0, the mark for "no line-drawing
  // letter".
  std::array<char, 256> t{};
  // The cast comes before the indexing because char may be signed: "\xC4" would otherwise be index
  // -60 instead of 196.
  for (const Group& g : kGroups)
    for (char c : g.codes) t[static_cast<std::uint8_t>(c)] = g.letter;
  return t;
}

// Joins three sources into one table: kLow for 0-31, the byte itself for 32-126, and kHigh for
// 128-255. No entry is 0, so there is a character to print for each byte.
constexpr std::array<char, 256> MakeAsciiLike() {
  constexpr std::string_view kLow = " oo***#o#oooodd*><|!PS-|^v><L-^v";  // 0-31
  constexpr std::string_view kHigh =                                     // 128-255
      "CueaaaaceeeiiiAA"
      "EaAooouuyOUcLYPf"
      "aiounNao?--?"
      "?!<>"
      "###|++++++|+++++"
      "++++-++++++++=++"
      "+++++++++++#####"
      "asGpSsutFOOd8fen"
      "=+><()/~o..vn2# ";
  static_assert(kLow.size() == 32 && kHigh.size() == 128);
  std::array<char, 256> t{};
  // Byte 130, an accented e, takes kHigh[2], which is "e". Byte 127 is handled apart because it
  // belongs to neither string and is a control character itself.
  for (int i = 0; i < 256; ++i)
    t[i] = i < 32 ? kLow[i] : i < 127 ? static_cast<char>(i) : i == 127 ? '^' : kHigh[i - 128];
  return t;
}

}  // namespace

// Both builders are constant expressions, so these tables are filled before any run-time
// initialisation starts, and static initialisers elsewhere can read them.
const std::array<char, 256> kLineDrawing = MakeLineDrawing();
const std::array<char, 256> kAsciiLike = MakeAsciiLike();

// Indexed by the byte. BuildReverse derives the opposite direction from this table, so a change
// here changes encoding as well. U+0020 stands twice, for bytes 0 and 32; the largest entry is
// U+266B, so a glyph takes at most three bytes in UTF-8.
const std::array<char32_t, 256> kGlyph = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

Text UpperCase(std::string_view s) {
  Text t(s);
  UpperCaseInPlace(t);
  return t;
}

// Each byte is replaced by exactly one byte, so the length stays the same. Byte 130 becomes 144, a
// capital that keeps its accent, while 131 becomes plain 65.
void UpperCaseInPlace(Text& t) {
  // The size and the table are read once: a store through char* could
  // otherwise change either, as far as the compiler knows.
  char* d = t.data();
  const std::size_t n = t.size();
  const std::uint8_t* table = kUpperCase.data();
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<char>(table[static_cast<std::uint8_t>(d[i])]);
}

// Picks the shortest form by range, then writes the top bits in the lead byte and six bits in each
// byte after it. The value itself is not checked, so callers pass a valid code point.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+2500 gives E2 94 80: 0xE0 with the top four bits (2), 0x80 with the middle six (0x14),
    // 0x80 with the low six (0).
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // No entry of kGlyph is large enough to come here.
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

// Bytes 0-31 and 127: control characters in a text file, glyphs on the screen.
bool IsControlByte(std::uint8_t b) { return b < 32 || b == 127; }

}  // namespace

std::string Cp437ToUtf8(std::string_view s) {
  std::string out;
  // A guess at the size, not a bound: accented letters take two bytes, but box-drawing glyphs take
  // three, and then the string grows.
  out.reserve(s.size() * 2);
  for (char c : s) AppendUtf8(out, kGlyph[static_cast<std::uint8_t>(c)]);
  return out;
}

std::string Cp437TextToUtf8(std::string_view s) {
  // ASCII, the control bytes too, is its own UTF-8 in a text.
  if (IsAscii(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) {
    const auto b = static_cast<std::uint8_t>(c);
    // Byte 9 is written as a TAB here, where Cp437ToUtf8 would write its glyph U+25CB.
    AppendUtf8(out, IsControlByte(b) ? char32_t{b} : kGlyph[b]);
  }
  return out;
}

namespace {

// Code points of bytes 128-255, searched when encoding; 1-31 and 127 are
// searched too so that typed or written graphic forms keep their bytes.
struct ReverseEntry {
  char32_t cp;
  std::uint8_t byte;
};

// Pairs each byte with its glyph and sorts by code point, the order that the binary search in
// CodePointToCp437 depends on.
std::array<ReverseEntry, 256> BuildReverse() {
  std::array<ReverseEntry, 256> r{};
  for (int b = 0; b < 256; ++b) r[b] = {kGlyph[b], static_cast<std::uint8_t>(b)};
  // By code point, for the binary search; equal code points keep byte order.
  std::stable_sort(r.begin(), r.end(),
                   [](const ReverseEntry& x, const ReverseEntry& y) { return x.cp < y.cp; });
  return r;
}

}  // namespace

std::uint8_t CodePointToCp437(char32_t cp) {
  // Answered before the search, so ASCII and control characters map to themselves and a space
  // gives 32, not byte 0, which shares its glyph.
  if (cp < 0x80) return static_cast<std::uint8_t>(cp);
  // Built on the first call that needs it and kept; the language makes this initialisation happen
  // once even with several threads.
  static const std::array<ReverseEntry, 256> rev = BuildReverse();
  auto it =
      std::lower_bound(rev.begin(), rev.end(), cp, [](const ReverseEntry& e, char32_t c) { return e.cp < c; });
  // lower_bound only finds the first entry not below cp, so equality must be tested, and the end
  // before that. U+2500 is found and gives 196; U+20AC lands on a larger code point and gives "?".
  if (it != rev.end() && it->cp == cp) return it->byte;
  return '?';
}

// C0 and C1 could only start overlong forms, F5 and above only values past U+10FFFF, and 80-BF are
// continuation bytes, so all of these give 0.
std::size_t Utf8Length(std::uint8_t c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// The caller must ensure i < s.size(), as the first byte is read without a check. Both i and cp
// are written only on success, and callers rely on an unmoved i to step over a bad byte
// themselves.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  }
  const int n = static_cast<int>(Utf8Length(c)) - 1;  // continuation bytes
  // A byte that starts no sequence has length 0, which makes n -1.
  if (n < 1) return false;
  // The mask shrinks as the sequence grows: 0x1F for two bytes, 0x0F for three, 0x07 for four. For
  // E2 94 80, v starts as 2, becomes 0x94, then 0x2500.
  char32_t v = c & (0x7F >> (n + 1));  // the lead byte's payload bits
  for (int k = 1; k <= n; ++k) {
    // Tested before the byte is read, so a sequence cut off by the end of s counts as malformed.
    if (i + k >= s.size()) return false;
    std::uint8_t cc = b(i + k);
    if ((cc & 0xC0) != 0x80) return false;
    v = (v << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  if ((n == 2 && v < 0x800) || (n == 3 && v < 0x10000) || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
    return false;
  cp = v;
  i += n + 1;
  return true;
}

// Stops at the first malformed sequence. Empty and purely ASCII input gives false, since multi is
// set only by a decoded sequence.
bool LooksLikeUtf8(std::string_view s) {
  bool multi = false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<std::uint8_t>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    if (!DecodeUtf8(s, i, cp)) return false;
    multi = true;
  }
  return multi;
}

// Lets the lines vote. A line of pure ASCII counts for neither side, and a line with even one
// malformed byte counts as other, whatever valid sequences it also holds.
bool LinesLookLikeUtf8(std::string_view text) {
  std::size_t utf8_lines = 0, other_lines = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    bool multi = false, bad = false;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
      if (static_cast<std::uint8_t>(text[i]) < 0x80) {
        ++i;
        continue;
      }
      char32_t cp;
      if (DecodeUtf8(text, i, cp)) {
        multi = true;
      } else {
        bad = true;
        // DecodeUtf8 left i in place, so without this step the loop would not end.
        ++i;
      }
    }
    // For CR LF this passes only the CR; the LF then ends an empty line, which has no vote.
    ++i;  // the line end
    if (bad)
      ++other_lines;
    else if (multi)
      ++utf8_lines;
  }
  // Five UTF-8 lines against two others pass (5 > 4), four against two do not. With no votes at
  // all, 0 > 0 is false.
  return utf8_lines > 2 * other_lines;
}

Text Utf8LineToCp437(std::string_view line) {
  Text out;
  for (std::size_t i = 0; i < line.size();) {
    // A run of ASCII is its own code page 437.
    std::size_t ascii = i;
    while (ascii < line.size() && static_cast<std::uint8_t>(line[ascii]) < 0x80) ++ascii;
    out += line.substr(i, ascii - i);
    // Moves past the run and leaves at the end of the line, which also keeps DecodeUtf8 from being
    // called with nothing to read.
    if ((i = ascii) == line.size()) break;
    char32_t cp;
    // One malformed sequence discards what was converted so far, so a line is never half
    // converted.
    if (!DecodeUtf8(line, i, cp)) return Text(line);
    out.push_back(static_cast<char>(CodePointToCp437(cp)));
  }
  return out;
}

bool IsAscii(std::string_view s) {
  // The bytes are or-ed together without an early end, which the compiler
  // turns into a vector loop.
  std::uint8_t all = 0;
  // A high bit set by any byte stays set in the result, so one comparison after the loop decides.
  // An empty string counts as ASCII.
  for (char c : s) all |= static_cast<std::uint8_t>(c);
  return all < 0x80;
}

namespace {

// UTF-8 to code page 437; with text set, the glyphs of bytes 1-31 and 127
// are characters the code page lacks (those bytes are control characters).
std::string FromUtf8(std::string_view s, bool text) {
  if (IsAscii(s)) return std::string(s);
  std::string out;
  // Enough for the whole result: each sequence, and each malformed byte, becomes a single byte.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    std::size_t before = i;
    if (DecodeUtf8(s, i, cp)) {
      std::uint8_t b = CodePointToCp437(cp);
      // The test on cp separates a real TAB, which passes, from a glyph that merely shares a
      // control byte: U+263A encodes to byte 1 and becomes "?".
      if (text && cp >= 0x80 && IsControlByte(b)) b = '?';
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back(s[before]);
      // Only the one byte is given up and decoding resumes at the next, so E2 followed by "A"
      // yields both bytes.
      i = before + 1;
    }
  }
  return out;
}

}  // namespace

// Brings back what Cp437ToUtf8 wrote, except byte 0, which was written as a space and returns as
// 32.
std::string Utf8ToCp437(std::string_view s) { return FromUtf8(s, false); }

std::string Utf8TextToCp437(std::string_view s) { return FromUtf8(s, true); }

// Sorts the input into three cases: ASCII, a decoded sequence from U+00A0 up, which is copied
// whole, and everything else, which is escaped byte by byte.
std::string EscapeControls(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  auto escape = [&out](char c) {
    const auto b = static_cast<std::uint8_t>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F)
        escape(s[i]);
      else
        out.push_back(s[i]);
      ++i;
      continue;
    }
    const std::size_t start = i;
    char32_t cp;
    if (DecodeUtf8(s, i, cp) && cp >= 0xA0) {
      out.append(s.substr(start, i - start));
      continue;
    }
    // An unmoved i means decoding failed, and one byte is escaped. Otherwise the sequence was a
    // valid U+0080-U+009F and i is already past it, so C2 9B comes out as \xc2\x9b.
    if (i == start) ++i;  // a byte that starts no UTF-8
    for (std::size_t k = start; k < i; ++k) escape(s[k]);
  }
  return out;
}

}  // namespace platform
