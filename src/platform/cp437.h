// Code page 437 and Unicode: the screen cells and the data files hold code
// page 437 bytes, the terminal and the events file use Unicode. The table
// gives every byte its DOS glyph (the control bytes 0x01-0x1F included, as
// the PC showed them); where the locale cannot show Unicode, box characters
// fall back to the terminal's line-drawing set and everything else to plain
// ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telomira {

// The glyph of a code page 437 byte (byte 0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t byte);
// The glyph as UTF-8.
std::string cp437ToUtf8(std::uint8_t byte);
// A text of code page 437 bytes as UTF-8: ASCII stays as it is, control
// bytes included (they are data here, not glyphs); the upper half becomes
// its glyphs.
std::string cp437TextToUtf8(std::string_view text);
// The byte that a typed character stands for: printable ASCII as itself,
// the letters and signs of the upper half by their glyph. Control glyphs are
// not typed characters, so they give nothing, like characters outside the
// code page.
std::optional<std::uint8_t> typedCharToCp437(char32_t ch);
// The terminal line-drawing letter (the ACS letter: 'q' horizontal, 'x'
// vertical, 'l' top left ...) standing in for a box or block character;
// 0 when the byte has none. Double lines fall back to single ones.
char cp437AcsLetter(std::uint8_t byte);
// A plain ASCII stand-in for the glyph (accents dropped, lines as - | +).
char cp437Ascii(std::uint8_t byte);

}  // namespace telomira
