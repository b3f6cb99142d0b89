/*
 * Builds the box lines for frames and places coloured text, and prepares the areas that windows
 * are drawn in. The lines are kept in the state and depend on frameWidth, so that has to be set
 * before buildFrameLines and the lines built again after it changes.
 */
#include "ui/frames.h"

#include <cmath>
#include <string>

#include "core/program.h"
#include "ui/status_panel.h"

namespace telomira {
namespace {

// The width counts the interior only: 60 gives a line of 62 characters. A negative width is taken
// as 0, leaving the two end characters.
std::string frameLine(int width, char first, char interior, char last) {
    return std::string(1, first) + std::string(static_cast<std::size_t>(width > 0 ? width : 0), interior) +
           std::string(1, last);
}

// Rounds to the nearest integer with halves going to the even neighbour.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

void buildFrameLines(State& s) {
    const int w = s.frameWidth;
    s.frameTop = frameLine(w, '\xC9', '\xCD', '\xBB');
    s.frameSide = frameLine(w, '\xBA', ' ', '\xBA');
    s.frameBottom = frameLine(w, '\xC8', '\xCD', '\xBC');
    s.frameDivider = frameLine(w, '\xCC', '\xCD', '\xB9');
    s.frameRule = frameLine(w, '\xBA', '\xC4', '\xBA');
}

void clearBelowMenu(Program& p, int firstRow) {
    statusPanelCovered(p);
    p.screen.setTextWindow(3);
    p.screen.setColours(Colour::yellow, Colour::black);
    p.screen.clearWindow();
    // Set after the clearing, so that the rows between 3 and firstRow are blanked as well.
    p.screen.setTextWindow(firstRow);
}

void drawCentredWindow(Program& p) {
    statusPanelCovered(p);
    State& s = p.s;
    Screen& screen = p.screen;
    screen.setTextWindow(2);
    screen.setColours(Colour::yellow, Colour::black);
    screen.clearWindow();
    screen.setTextWindow(3);
    buildFrameLines(s);
    // A width of 50 and a height of 10 give left 15 and top 9: top line on row 8, sides on 9 to
    // 18, bottom on 19.
    const int left = roundHalfEven(40.0 - s.frameWidth / 2.0);
    const int top = roundHalfEven(14.0 - s.windowHeight / 2.0);
    writeAt(p, top - 1, left, s.frameTop, Colour::yellow);
    for (int row = top; row < top + s.windowHeight; ++row) writeAt(p, row, left, s.frameSide, Colour::yellow);
    writeAt(p, top + s.windowHeight, left, s.frameBottom, Colour::yellow);
    // The height is used up by the drawing, so a caller must set it again before the next window.
    s.windowHeight = static_cast<Int>(s.windowHeight - 1);
}

void writeAt(Program& p, int row, int column, std::string_view text, Colour foreground, Colour background) {
    p.screen.moveCursor(row, column);
    p.screen.setColours(foreground, background);
    p.screen.writeText(text);
}

}  // namespace telomira
