/*
 * Turns a DOS attribute byte into a pair number and a bold flag by plain arithmetic, and a pair
 * number back into its two colours; both directions must be given the same depth.
 */
#include "platform/linux/real_colours.h"

namespace telomira {
namespace {

int foregroundCount(ColourDepth depth) { return depth == ColourDepth::sixteen ? 16 : 8; }

// Light grey (7) is the pair's zero point, so that it lands on pair 0.
int foregroundSlot(int terminalForeground) { return terminalForeground ^ 7; }

}  // namespace

int terminalColourNumber(int dosColour, ColourDepth depth) {
    int base = dosColour & 7;
    int swapped = (base & 2) | ((base & 1) << 2) | ((base & 4) >> 2);
    bool bright = (dosColour & 8) != 0 && depth == ColourDepth::sixteen;
    return swapped + (bright ? 8 : 0);
}

TerminalColour terminalColourOf(std::uint8_t attribute, ColourDepth depth) {
    int foreground = terminalColourNumber(attribute & 0x0F, depth);
    int background = terminalColourNumber((attribute >> 4) & 0x07, depth);
    TerminalColour colour;
    // Attribute 0x1E with eight colours: background 1 becomes 4, foreground 14 becomes 3 in slot
    // 4, so pair 4 * 8 + 4 = 36, drawn bold.
    colour.pair = background * foregroundCount(depth) + foregroundSlot(foreground);
    colour.bold = depth == ColourDepth::eight && (attribute & 0x08) != 0;
    return colour;
}

int pairCount(ColourDepth depth) { return 8 * foregroundCount(depth); }

void pairColours(int pair, ColourDepth depth, int& foreground, int& background) {
    // XOR with 7 undoes itself: with eight colours, pair 36 gives slot 4 and so foreground 3.
    foreground = foregroundSlot(pair % foregroundCount(depth));
    background = pair / foregroundCount(depth);
}

}  // namespace telomira
