#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "platform/cp437.h"

namespace telomira {
namespace {

TEST(Cp437, FrameCharactersShowAsTheirBoxGlyphs) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'}, {0xBC, U'╝'},
        {0xCC, U'╠'}, {0xB9, U'╣'}, {0xC4, U'─'}, {0xB3, U'│'}, {0xDA, U'┌'}, {0xDB, U'█'},
    };
    // The cast makes a failure print a number; a std::uint8_t would be streamed as a character.
    for (auto [byte, glyph] : cases) EXPECT_EQ(cp437ToUnicode(byte), glyph) << int(byte);
    // Spelled as bytes, so this check does not depend on how the source file is encoded.
    EXPECT_EQ(cp437ToUtf8(0xCD), "\xE2\x95\x90");
    EXPECT_EQ(cp437ToUtf8(0xC9), "╔");
}

TEST(Cp437, ControlBytesHaveTheirDosGlyphs) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0D, U'♪'},
        {0x10, U'►'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x7F, U'⌂'},
    };
    for (auto [byte, glyph] : cases) EXPECT_EQ(cp437ToUnicode(byte), glyph) << int(byte);
}

TEST(Cp437, LettersAndSignsOfTheUpperHalf) {
    EXPECT_EQ(cp437ToUnicode(0x82), U'é');
    EXPECT_EQ(cp437ToUtf8(0x82), "\xC3\xA9");
    EXPECT_EQ(cp437ToUnicode(0x9C), U'£');
    EXPECT_EQ(cp437ToUnicode(0xE1), U'ß');
    // Written as an escape because a no-break space looks like a blank in the source.
    EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
    EXPECT_EQ(cp437ToUtf8('A'), "A");
}

// The C library's own code page 437 converter agrees on every printable byte.
TEST(Cp437, AgreesWithTheSystemConverter) {
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    iconv_t converter = iconv_open("UTF-8", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter installed";
    // An int counter, since a std::uint8_t would wrap from 0xFF to 0 and the loop would not end.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x7F) continue;  // the converter keeps DEL as a control
        char in = static_cast<char>(byte);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << byte;
        // iconv has moved outPtr past what it wrote, so the range holds exactly the converted
        // bytes, one to three of them.
        EXPECT_EQ(cp437ToUtf8(static_cast<std::uint8_t>(byte)), std::string(out, outPtr)) << byte;
    }
    iconv_close(converter);
}

TEST(Cp437, TypedCharactersBecomeTheirBytes) {
    EXPECT_EQ(typedCharToCp437(U'é'), 0x82);
    EXPECT_EQ(typedCharToCp437(U'A'), 'A');
    EXPECT_EQ(typedCharToCp437(U'~'), '~');
    EXPECT_EQ(typedCharToCp437(U'£'), 0x9C);
    // Nothing for characters outside the code page, nor for control glyphs,
    // which are not typed characters.
    EXPECT_EQ(typedCharToCp437(U'€'), std::nullopt);
    EXPECT_EQ(typedCharToCp437(U'✓'), std::nullopt);
    EXPECT_EQ(typedCharToCp437(U'☺'), std::nullopt);
    EXPECT_EQ(typedCharToCp437(U'\x1b'), std::nullopt);
    EXPECT_EQ(typedCharToCp437(0x7F), std::nullopt);
    // The round trip also shows that no two bytes of the upper half share a glyph, as one of them
    // would come back as the other.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        EXPECT_EQ(typedCharToCp437(cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte) << byte;
}

TEST(Cp437, FallbacksForTerminalsWithoutUnicode) {
    // Box characters use the line-drawing set; double lines become single.
    EXPECT_EQ(cp437AcsLetter(0xC9), 'l');
    EXPECT_EQ(cp437AcsLetter(0xDA), 'l');
    EXPECT_EQ(cp437AcsLetter(0xBB), 'k');
    EXPECT_EQ(cp437AcsLetter(0xC8), 'm');
    EXPECT_EQ(cp437AcsLetter(0xBC), 'j');
    EXPECT_EQ(cp437AcsLetter(0xCD), 'q');
    EXPECT_EQ(cp437AcsLetter(0xBA), 'x');
    EXPECT_EQ(cp437AcsLetter(0xCC), 't');
    EXPECT_EQ(cp437AcsLetter(0xB9), 'u');
    EXPECT_EQ(cp437AcsLetter(0xCE), 'n');
    EXPECT_EQ(cp437AcsLetter(0xDB), '0');
    // Zero means that the byte has no line-drawing letter, which holds for letters and for the
    // half block 0xDF.
    EXPECT_EQ(cp437AcsLetter('A'), 0);
    EXPECT_EQ(cp437AcsLetter(0x82), 0);
    EXPECT_EQ(cp437AcsLetter(0xDF), 0);
    // Everything else is plain, printable ASCII.
    EXPECT_EQ(cp437Ascii(0x82), 'e');
    EXPECT_EQ(cp437Ascii(0x8E), 'A');
    EXPECT_EQ(cp437Ascii(0xCD), '=');
    EXPECT_EQ(cp437Ascii(0xBA), '|');
    EXPECT_EQ(cp437Ascii(0xC9), '+');
    EXPECT_EQ(cp437Ascii('Z'), 'Z');
    for (int byte = 0; byte <= 0xFF; ++byte) {
        char c = cp437Ascii(static_cast<std::uint8_t>(byte));
        // The upper bound leaves out DEL, and the lower one also catches a char that came out
        // negative.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << byte;
    }
}

}  // namespace
}  // namespace telomira
