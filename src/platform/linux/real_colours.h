// DOS text attributes as terminal colour pairs. An attribute holds the
// foreground in bits 0-3 and the background in bits 4-6; the DOS colour order
// (blue = 1, red = 4) is the reverse of the terminal's (red = 1, blue = 4),
// so those two bits swap. Every foreground/background combination has its
// own pair; pair 0 is light grey on black, the terminal's default pair.
#pragma once

#include <cstdint>

namespace telomira {

// How many colours the terminal offers: with 8, the bright foregrounds
// 8-15 are the dark ones drawn bold.
enum class ColourDepth { eight, sixteen };

struct TerminalColour {
    int pair = 0;
    bool bold = false;
};

// The terminal's number of a DOS colour 0-15.
int terminalColourNumber(int dosColour, ColourDepth depth);
TerminalColour terminalColourOf(std::uint8_t attribute, ColourDepth depth);
// The pairs the mapping uses, 0 to pairCount - 1.
int pairCount(ColourDepth depth);
// The terminal foreground and background of a pair.
void pairColours(int pair, ColourDepth depth, int& foreground, int& background);

}  // namespace telomira
