// The About box of the main menu: product, version, supplier and rights.
#include <array>
#include <string>
#include <string_view>

#include "core/program.h"
#include "ui/frames.h"
#include "ui/screens.h"

namespace telomira {
namespace {

// First column inside the frame. With a width of 40 the interior runs from column 21 to 60, and
// the frame's own edge is at column 20, where the dividers below start.
constexpr int interiorLeft = 21;
constexpr int interiorWidth = 40;

// The supplier's name and address (rows 9 to 11) and contact lines (rows
// 13 to 16).
constexpr std::array<std::string_view, 3> supplierLines{
    "Telomira Paging Software",
    "Post Office Box 1090",
    "Lakeside Junction, LJ 01090",
};
constexpr std::array<std::string_view, 4> contactLines{
    "Voice:  555-0190  (9 AM - 5 PM)",
    "Fax:    555-0191",
    "BBS:    555-0192  (8,N,1)",
    "See TLREADME.TXT for updates",
};

// The array length is deduced, so the three supplier lines and the four contact lines share this
// code.
template <std::size_t n>
void writeCentredLines(Program& p, int firstRow, const std::array<std::string_view, n>& lines) {
    for (std::size_t i = 0; i < n; ++i) {
        // Half of the spare columns go to the left, and an odd one ends up on the right: 27
        // characters leave 13, so the line starts at 21 + 6 = 27. The size is cast to int first
        // because an unsigned subtraction would wrap for a line longer than 40.
        const int column = interiorLeft + (interiorWidth - static_cast<int>(lines[i].size())) / 2;
        writeAt(p, firstRow + static_cast<int>(i), column, lines[i], Colour::yellow);
    }
}

}  // namespace

void showAboutBox(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    // The window size is passed through the state, so both values must be set before
    // drawCentredWindow runs.
    s.frameWidth = 40;
    s.windowHeight = 15;
    drawCentredWindow(p);

    writeAt(p, 7, 22, "T", Colour::lightCyan);
    screen.setColours(Colour::lightGreen, Colour::blue);
    // The calls without a position go on from where the cursor was left, so the pieces of this row
    // must stay in this order.
    screen.writeText("elomira");
    screen.setColours(Colour::lightRed, Colour::blue);
    screen.writeText("(tm)   ");
    screen.setColours(Colour::yellow, Colour::blue);
    screen.writeText(std::string(11, ' ') + "Vers:" + s.versionText);

    writeAt(p, 8, 20, s.frameDivider, Colour::yellow);
    // Written over the divider just drawn, covering columns 37 to 42; the other way round the
    // divider would wipe it.
    writeAt(p, 8, 37, " FROM ", Colour::white);
    writeCentredLines(p, 9, supplierLines);
    writeAt(p, 12, 20, s.frameRule, Colour::yellow);
    writeCentredLines(p, 13, contactLines);
    writeAt(p, 17, 20, s.frameRule, Colour::yellow);

    writeAt(p, 18, 36, "<", Colour::yellow);
    screen.setColours(Colour::white, Colour::blue);
    screen.writeText("Enter=OK");
    screen.setColours(Colour::yellow, Colour::blue);
    screen.writeText(">");

    writeAt(p, 19, 20, s.frameDivider, Colour::yellow);
    writeAt(p, 20, 24, "Copyright (C) 1993-1995", Colour::white);
    screen.setColours(Colour::lightRed, Colour::blue);
    screen.writeText(" Telomira");
}

}  // namespace telomira
