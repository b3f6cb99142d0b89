#include <gtest/gtest.h>

#include <string>

#include "platform/linux/real_curses.h"
#include "platform/linux/real_keys.h"

namespace telomira {
namespace {

std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(RealKeys, CursesKeyCodesBecomeScanCodes) {
    const std::pair<int, std::string> cases[] = {
        {KEY_F(1), extended(59)},   {KEY_F(5), extended(63)}, {KEY_F(10), extended(68)}, {KEY_F(11), extended(133)},
        {KEY_F(12), extended(134)}, {KEY_UP, extended(72)},   {KEY_LEFT, extended(75)},  {KEY_RIGHT, extended(77)},
        {KEY_DOWN, extended(80)},   {KEY_HOME, extended(71)}, {KEY_END, extended(79)},   {KEY_PPAGE, extended(73)},
        {KEY_NPAGE, extended(81)},  {KEY_IC, extended(82)},   {KEY_DC, extended(83)},    {KEY_A1, extended(71)},
        {KEY_C3, extended(81)},     {KEY_ENTER, "\r"},        {KEY_BACKSPACE, "\b"},
    };
    for (const auto& [code, text] : cases) {
        auto key = keyForCursesCode(code);
        ASSERT_TRUE(key.has_value()) << code;
        EXPECT_EQ(key->text, text) << code;
        // The arrow traps are defined for shift state 0.
        EXPECT_EQ(key->shiftState, 0) << code;
    }
}

TEST(RealKeys, KeysWithoutUseAreDropped) {
    for (int code : {KEY_RESIZE, KEY_MOUSE, KEY_F(13), KEY_F(24), KEY_SLEFT, 0}) {
        EXPECT_FALSE(keyForCursesCode(code).has_value()) << code;
    }
}

TEST(RealKeys, TypedCharactersBecomeKeyTexts) {
    const std::pair<char32_t, std::string> cases[] = {
        {U'\r', "\r"}, {U'\n', "\r"}, {0x7F, "\b"},   {U'\b', "\b"},  {U'\t', "\t"},  {0x1B, "\x1b"}, {U'a', "a"},
        {U' ', " "},   {U'9', "9"},   {0x01, "\x01"}, {U'é', "\x82"}, {U'Ç', "\x80"}, {U'£', "\x9C"}, {U'ü', "\x81"},
    };
    for (const auto& [ch, text] : cases) {
        auto key = keyForTypedChar(ch);
        ASSERT_TRUE(key.has_value()) << static_cast<unsigned>(ch);
        EXPECT_EQ(key->text, text) << static_cast<unsigned>(ch);
    }
    // Without a code page 437 form (or a key of its own) nothing arrives.
    for (char32_t ch : {char32_t{0}, U'€', U'✓', U'☺', U'ő'}) EXPECT_FALSE(keyForTypedChar(ch).has_value());
}

// Alt+key arrives as ESC and the key: it becomes the PC's Alt chord, an
// extended key with the Alt flag, so that no form or menu takes it for ESC.
TEST(RealKeys, AltChordsOfTypedCharactersAreExtendedKeys) {
    const std::pair<char32_t, int> cases[] = {
        {U'x', 45},  {U'X', 45},  {U'q', 16},   {U'm', 50},  {U'a', 30},  {U'1', 120}, {U'0', 129},
        {U'!', 120}, {U')', 129}, {U'-', 130},  {U'+', 131}, {U'[', 26},  {U'{', 26},  {U']', 27},
        {U';', 39},  {U'"', 40},  {U'`', 41},   {U'|', 43},  {U'<', 51},  {U'/', 53},  {U'?', 53},
        {U' ', 57},  {U'\r', 28}, {U'\t', 165}, {0x7F, 14},  {U'\b', 14},
    };
    for (const auto& [ch, scan] : cases) {
        auto key = altChordOfChar(ch);
        ASSERT_TRUE(key.has_value()) << static_cast<unsigned>(ch);
        EXPECT_EQ(key->text, extended(scan)) << static_cast<unsigned>(ch);
        EXPECT_EQ(key->shiftState, 0x08) << static_cast<unsigned>(ch);
    }
    // No PC key types these: the chord is dropped.
    for (char32_t ch : {U'é', U'€', char32_t{0x01}, char32_t{0}}) EXPECT_FALSE(altChordOfChar(ch).has_value());
}

}  // namespace
}  // namespace telomira
