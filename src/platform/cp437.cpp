#include "platform/cp437.h"

#include <array>
#include <string_view>

namespace telomira {
namespace {

// Bytes 0x00-0x1F and 0x7F-0xFF; 0x20-0x7E are ASCII.
constexpr std::array<char32_t, 32> lowGlyphs{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr char32_t deleteGlyph = U'\u2302';

// clang-format off
constexpr std::array<char32_t, 128> highGlyphs{
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

// All 256 glyphs, byte by byte.
constexpr std::array<char32_t, 256> glyphs = [] {
    std::array<char32_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        if (b < 0x20)
            table[b] = lowGlyphs[b];
        else if (b < 0x7F)
            table[b] = static_cast<char32_t>(b);
        else
            table[b] = b == 0x7F ? deleteGlyph : highGlyphs[b - 0x80];
    }
    return table;
}();

// ASCII stand-ins for 0x00-0x1F and 0x7F-0xFF, 16 to a row.
constexpr std::string_view lowAscii =
    " @@****.#o#*****"
    "><|!PS-|^v><L-^v";
constexpr std::string_view highAscii =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><||/=o..vn2# ";

// Line-drawing letters for the shades, lines and the full block, 0xB0-0xDB.
constexpr std::string_view boxAcs =
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl0";

static_assert(lowAscii.size() == 32 && highAscii.size() == 129);

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) { return glyphs[byte]; }

std::string cp437ToUtf8(std::uint8_t byte) {
    char32_t c = cp437ToUnicode(byte);
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string cp437TextToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80)
            out += c;
        else
            out += cp437ToUtf8(byte);
    }
    return out;
}

std::optional<std::uint8_t> typedCharToCp437(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    if (ch < 0x80) return std::nullopt;
    for (std::size_t i = 0; i < highGlyphs.size(); ++i)
        if (highGlyphs[i] == ch) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

char cp437AcsLetter(std::uint8_t byte) {
    if (byte < 0xB0 || byte >= 0xB0 + boxAcs.size()) return 0;
    return boxAcs[byte - 0xB0];
}

char cp437Ascii(std::uint8_t byte) {
    if (byte < 0x20) return lowAscii[byte];
    if (byte < 0x7F) return static_cast<char>(byte);
    return highAscii[byte - 0x7F];
}

}  // namespace telomira
