/*
 * Checks how DOS text attributes become curses colour numbers, colour pairs and boldness, for
 * terminals with sixteen colours and with eight. terminalColourOf gives a pair and a bold flag,
 * and pairColours turns the pair back into its two colours, so the tests can compare these with
 * terminalColourNumber.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/linux/real_colours.h"
#include "platform/linux/real_curses.h"

namespace telomira {
namespace {

TEST(RealColours, DosColoursSwapRedAndBlue) {
    // Indexed by DOS number, where blue is 1 and red is 4; curses has them the other way round.
    const int expected[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    for (int dos = 0; dos < 8; ++dos) {
        EXPECT_EQ(terminalColourNumber(dos, ColourDepth::sixteen), expected[dos]) << dos;
        EXPECT_EQ(terminalColourNumber(dos + 8, ColourDepth::sixteen), expected[dos] + 8) << dos + 8;
        // Eight colours leave no numbers for the bright half, so 8 to 15 fall back to 0 to 7.
        EXPECT_EQ(terminalColourNumber(dos + 8, ColourDepth::eight), expected[dos]) << dos + 8;
    }
}

TEST(RealColours, EveryAttributeHasItsOwnPairWithTheRightColours) {
    for (ColourDepth depth : {ColourDepth::sixteen, ColourDepth::eight}) {
        std::set<int> pairs;
        // Stops before bit 7: four foreground bits and three background bits make 128 attributes.
        for (int attribute = 0; attribute < 0x80; ++attribute) {
            TerminalColour colour = terminalColourOf(static_cast<std::uint8_t>(attribute), depth);
            ASSERT_GE(colour.pair, 0);
            ASSERT_LT(colour.pair, pairCount(depth));
            // No colour has the number -1, so an output left unset fails below.
            int foreground = -1, background = -1;
            pairColours(colour.pair, depth, foreground, background);
            EXPECT_EQ(foreground, terminalColourNumber(attribute & 0x0F, depth)) << attribute;
            EXPECT_EQ(background, terminalColourNumber(attribute >> 4, depth)) << attribute;
            EXPECT_EQ(colour.bold, depth == ColourDepth::eight && (attribute & 0x08) != 0) << attribute;
            // Pair and boldness go into one number, because with eight colours 0x07 and 0x0F have
            // the same colours and differ only in bold.
            pairs.insert(colour.pair * 2 + colour.bold);
        }
        EXPECT_EQ(pairs.size(), 128u);
    }
}

TEST(RealColours, TheProgramsColoursOnBothKindsOfTerminal) {
    // Light grey on black is the terminal's own pair 0.
    EXPECT_EQ(terminalColourOf(0x07, ColourDepth::sixteen).pair, 0);
    EXPECT_EQ(terminalColourOf(0x07, ColourDepth::eight).pair, 0);
    // Yellow on blue (14 on 1): bright yellow, or brown drawn bold.
    int foreground = 0, background = 0;
    TerminalColour sixteen = terminalColourOf(0x1E, ColourDepth::sixteen);
    pairColours(sixteen.pair, ColourDepth::sixteen, foreground, background);
    // The low digit of 0x1E is 14, which is 8 for bright plus DOS colour 6, the curses yellow.
    EXPECT_EQ(foreground, COLOR_YELLOW + 8);
    EXPECT_EQ(background, COLOR_BLUE);
    EXPECT_FALSE(sixteen.bold);
    TerminalColour eight = terminalColourOf(0x1E, ColourDepth::eight);
    pairColours(eight.pair, ColourDepth::eight, foreground, background);
    EXPECT_EQ(foreground, COLOR_YELLOW);
    EXPECT_EQ(background, COLOR_BLUE);
    EXPECT_TRUE(eight.bold);
    // Yellow on magenta (14 on 5); the blink bit 7 is not a colour.
    pairColours(terminalColourOf(0xDE, ColourDepth::sixteen).pair, ColourDepth::sixteen, foreground, background);
    // The high digit of 0xDE is 13; without the 8 of bit 7 it is 5.
    EXPECT_EQ(background, COLOR_MAGENTA);
}

}  // namespace
}  // namespace telomira
