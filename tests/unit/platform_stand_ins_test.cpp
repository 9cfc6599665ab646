// The stand-ins of glyphs for a terminal whose character set lacks them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace {

using platform::kAsciiLike;
using platform::kGlyph;
using platform::kLineDrawing;

TEST(StandIns, EveryGlyphHasAPrintableAsciiOne) {
  for (int ch = 0; ch < 256; ++ch) {
    const char a = kAsciiLike[ch];
    EXPECT_TRUE(a >= 0x20 && a <= 0x7E) << "byte " << ch;
    if (kGlyph[ch] >= 0x20 && kGlyph[ch] < 0x7F) {
      EXPECT_EQ(static_cast<char32_t>(a), kGlyph[ch]) << "byte " << ch;
    }
  }
}

// Every frame piece, shade and block has a line-drawing stand-in.
TEST(StandIns, FramesShadesAndBlocksDrawWithLines) {
  for (int ch = 0; ch < 256; ++ch) {
    if (kGlyph[ch] >= 0x2500 && kGlyph[ch] <= 0x259F) {
      EXPECT_NE(kLineDrawing[ch], 0) << "byte " << ch;
    }
  }
  struct Case {
    std::uint8_t ch;
    char line, ascii;
  } const cases[] = {
      {196, 'q', '-'}, {205, 'q', '='}, {179, 'x', '|'}, {186, 'x', '|'}, {201, 'l', '+'}, {213, 'l', '+'},
      {188, 'j', '+'}, {206, 'n', '+'}, {176, 'h', '#'}, {219, '0', '#'}, {248, 'f', 'o'}, {241, 'g', '+'},
      {132, 0, 'a'},   {130, 0, 'e'},   {225, 0, 's'},   {171, 0, '?'},   {1, 0, 'o'},     {255, 0, ' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kLineDrawing[c.ch], c.line) << "byte " << int(c.ch);
    EXPECT_EQ(kAsciiLike[c.ch], c.ascii) << "byte " << int(c.ch);
  }
}

}  // namespace

// A text of ASCII bytes is written as it stands; any other text goes byte
// by byte through the tables. Both roads must write each ASCII byte alike:
// a byte followed by one beyond ASCII takes the tables' road.
TEST(TextToUtf8, AsciiAsItStandsIsWhatTheTablesWrite) {
  const std::string beyond = platform::Cp437TextToUtf8("\x82");
  for (int b = 0; b < 0x80; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(platform::Cp437TextToUtf8(one) + beyond, platform::Cp437TextToUtf8(one + "\x82")) << b;
  }
  EXPECT_EQ(platform::Cp437TextToUtf8("plain text, 100%\r\n"), "plain text, 100%\r\n");
}
