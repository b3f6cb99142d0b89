// The About box of the main menu: product, version, supplier and rights.
#include <array>
#include <string>
#include <string_view>

#include "core/program.h"
#include "ui/frames.h"
#include "ui/screens.h"

namespace telomira {
namespace {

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

void writeInBox(Program& p, int row, int column, std::string_view text, int colour) {
    writeAt(p, row, column, text, colour, 1);
}

template <std::size_t n>
void writeCentredLines(Program& p, int firstRow, const std::array<std::string_view, n>& lines) {
    for (std::size_t i = 0; i < n; ++i) {
        const int column = interiorLeft + (interiorWidth - static_cast<int>(lines[i].size())) / 2;
        writeInBox(p, firstRow + static_cast<int>(i), column, lines[i], 14);
    }
}

}  // namespace

void showAboutBox(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    s.frameWidth = 40;
    s.windowHeight = 15;
    drawCentredWindow(p);

    writeInBox(p, 7, 22, "T", 11);
    screen.setColours(10, 1);
    screen.writeText("elomira");
    screen.setColours(12, 1);
    screen.writeText("(tm)   ");
    screen.setColours(14, 1);
    screen.writeText(std::string(11, ' ') + "Vers:" + s.versionText);

    writeInBox(p, 8, 20, s.frameDivider, 14);
    writeInBox(p, 8, 37, " FROM ", 15);
    writeCentredLines(p, 9, supplierLines);
    writeInBox(p, 12, 20, s.frameRule, 14);
    writeCentredLines(p, 13, contactLines);
    writeInBox(p, 17, 20, s.frameRule, 14);

    writeInBox(p, 18, 36, "<", 14);
    screen.setColours(15, 1);
    screen.writeText("Enter=OK");
    screen.setColours(14, 1);
    screen.writeText(">");

    writeInBox(p, 19, 20, s.frameDivider, 14);
    writeInBox(p, 20, 24, "Copyright (C) 1993-1995", 15);
    screen.setColours(12, 1);
    screen.writeText(" Telomira");
}

}  // namespace telomira
