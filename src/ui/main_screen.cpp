#include "ui/main_screen.h"

#include <string>

#include "core/program.h"
#include "ui/frames.h"
#include "ui/screens.h"
#include "ui/status_panel.h"
#include "ui/trap_handlers.h"

namespace telomira {

void showAboutFromMenu(Program& p) {
    functionKeyTrapsOff(p);
    showAboutBox(p);
    p.discardWaitingKeys();
    p.waitForKey();
    p.screen.setColours(Colour::yellow, Colour::magenta);
    returnToMainScreen(p);
}

void drawMainScreen(Program& p) {
    p.screen.setTextWindow(1);
    p.screen.setColours(Colour::yellow, Colour::magenta);
    drawMenuBar(p);
    drawLogPanel(p);
    statusPanelInView(p);
}

void drawMenuBar(Program& p) {
    Screen& screen = p.screen;
    const State& s = p.s;
    screen.setTextWindow(1);
    screen.clearWindow();
    int column = 2;
    for (int k = 1; k <= 6; ++k) {
        // The last entry stands one column further off, so that it ends in
        // the last column of the row.
        if (k == 6) ++column;
        screen.moveCursor(1, column);
        screen.writeText(s.menuTexts[k][0]);
        // Three columns separate the entries: a text of 10 characters at column 2 puts the next
        // one at 15.
        column += static_cast<int>(s.menuTexts[k][0].size()) + 3;
    }
    functionKeyTrapsOn(p);
}

void drawLogPanel(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    s.frameWidth = 78;
    buildFrameLines(s);
    screen.setTextWindow(2);
    const std::string* rows[] = {&s.frameTop,  &s.frameDivider, &s.frameDivider,
                                 &s.frameSide, &s.frameSide,    &s.frameBottom};
    for (int i = 0; i < 6; ++i) writeAt(p, 2 + i, 1, *rows[i], Colour::yellow);
    writeAt(p, 3, 28, " TELOMIRA LOG ", Colour::white);
    writeAt(p, 5, 5, " Call                 Ring", Colour::lightCyan);
    writeAt(p, 6, 5, "Number     Time       Count          Result", Colour::lightCyan);
    screen.moveCursor(8, 1);
    screen.showCursor(false);
    screen.setColours(Colour::yellow, Colour::blue);
    screen.setTextWindow(8);
    for (int i = 0; i < 18; ++i) screen.writeText(std::string(80, ' '), true);
}

void returnToMainScreen(Program& p) {
    drawMenuBar(p);
    drawLogPanel(p);
    statusPanelInView(p);
    paintStatus(p);
    functionKeyTrapsOn(p);
}

}  // namespace telomira
