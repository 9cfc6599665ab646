// Code page 437: the character tables of the interpreter.
//
// Scripts, variables and screen cells hold code page 437 bytes. These tables
// are the only place where bytes are classified or converted: the
// upper-casing rule of the language, the lower-casing of the file picker, and
// the glyph of each byte as Unicode (for the terminal and the screen dump).
// Nothing here depends on the C locale.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

// The language's upper-casing rule: a-z and the accented letters 129-167.
extern const std::array<std::uint8_t, 256> kUpperCase;
// The file picker's lower-casing: A-Z and a few accented capitals.
extern const std::array<std::uint8_t, 256> kLowerCase;
// The glyph of every byte as a Unicode code point (0 shows as a blank,
// 1-31 and 127 as the IBM graphic forms, 255 as U+00A0).
extern const std::array<char32_t, 256> kGlyph;

// Stand-ins for a terminal whose character set lacks a glyph. The letter of
// the terminal's line-drawing character ("acsc" in terminfo) that looks
// most like it, 0 for none: double lines become single ones, shades the
// checker board, blocks the solid block.
extern const std::array<char, 256> kLineDrawing;
// A printable ASCII character like the glyph: letters without their
// accents, "+" for a frame's corner.
extern const std::array<char, 256> kAsciiLike;

inline char UpperChar(char c) { return static_cast<char>(kUpperCase[static_cast<std::uint8_t>(c)]); }
inline char LowerChar(char c) { return static_cast<char>(kLowerCase[static_cast<std::uint8_t>(c)]); }
Text UpperCase(std::string_view s);
void UpperCaseInPlace(Text& t);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// The UTF-8 form of code page 437 bytes, each byte shown as its glyph.
std::string Cp437ToUtf8(std::string_view s);
// The UTF-8 form of code page 437 text for a text file: bytes 0-31 and 127
// are control characters (a TAB stays a TAB), the rest their glyphs.
std::string Cp437TextToUtf8(std::string_view s);
// The code page 437 byte for a code point, or '?' when the code page lacks it.
// Control characters 0-31 and 127 map to themselves, the IBM graphic forms to
// their bytes.
std::uint8_t CodePointToCp437(char32_t cp);
// The length of the UTF-8 sequence a lead byte starts (1 for ASCII), 0 for
// a byte that starts none.
std::size_t Utf8Length(std::uint8_t lead);
// Decodes one UTF-8 sequence at s[i]; advances i. Returns false (and leaves i)
// for a malformed sequence.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp);
// True when s is valid UTF-8 and holds at least one multi-byte sequence.
bool LooksLikeUtf8(std::string_view s);
// True when the lines of a script's text (ended by CR or LF) read as UTF-8:
// more than twice as many lines hold valid multi-byte UTF-8 as hold bytes
// that are no UTF-8. One stray byte then costs only its own line, while
// code page 437 text, whose box-drawing and mark-up bytes mostly form no
// UTF-8, is not taken for UTF-8 for the odd pair that does ("├┤").
bool LinesLookLikeUtf8(std::string_view text);
// True when every byte is below 0x80: such a text reads the same in UTF-8
// and code page 437.
bool IsAscii(std::string_view s);
// UTF-8 to code page 437 ('?' for what the code page lacks; a malformed byte
// is taken as a code page 437 byte unchanged).
std::string Utf8ToCp437(std::string_view s);
// A text file's UTF-8 in code page 437, the other way from Cp437TextToUtf8:
// control characters are themselves, and the screen glyphs of bytes 1-31
// and 127 (a "☺" in the file) read as "?", so that no text read from a file
// turns into a control character when it is written back.
std::string Utf8TextToCp437(std::string_view s);
// A host name, or a message that holds one, as it is shown on standard
// error: every control character (0-31, 127, and U+0080-U+009F) and every
// byte that is no UTF-8 written as \xHH (ESC as \x1b), so that a name
// cannot steer the terminal; all else as it is.
std::string EscapeControls(std::string_view s);
// One line of a UTF-8 script in code page 437: the line's bytes unchanged
// when it is no valid UTF-8 (a code page 437 line among UTF-8 ones); cut
// at 255 characters, as every text is.
Text Utf8LineToCp437(std::string_view line);

}  // namespace platform
