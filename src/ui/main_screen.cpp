#include "ui/main_screen.h"

#include <string>

#include "core/program.h"
#include "core/status.h"
#include "ui/frames.h"
#include "ui/menus.h"
#include "ui/screens.h"
#include "ui/trap_handlers.h"

namespace telomira {
namespace {

void showAboutFromMenu(Program& p) {
    functionKeyTrapsOff(p);
    showAboutBox(p);
    p.keyTraps.discardWaiting();
    p.waitForKey();
    p.screen.setColours(14, 5);
    returnToMainScreen(p);
}

}  // namespace

void drawMainScreen(Program& p) {
    p.screen.setTextWindow(1);
    p.screen.setColours(14, 5);
    drawMenuBar(p);
    drawLogPanel(p);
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
        column += static_cast<int>(s.menuTexts[k][0].size()) + 3;
    }
    KeyTraps& traps = p.keyTraps;
    traps.setHandler(1, [&p] { showAboutFromMenu(p); });
    traps.setHandler(2, [&p] { settingsMenu(p); });
    traps.setHandler(3, [&p] { logFileMenu(p); });
    traps.setHandler(4, [&p] { reminderMenu(p); });
    traps.setHandler(5, [&p] { p.s.simulateRequest = 1; });
    functionKeyTrapsOn(p);
}

void drawLogPanel(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    s.frameWidth = 78;
    buildFrameLines(s);
    screen.setTextWindow(2);
    screen.setColours(14, 1);
    const std::string* rows[] = {&s.frameTop, &s.frameDivider, &s.frameDivider, &s.frameSide, &s.frameSide,
                                 &s.frameBottom};
    for (int i = 0; i < 6; ++i) {
        screen.moveCursor(2 + i, 1);
        screen.writeText(*rows[i]);
    }
    screen.setColours(15, 1);
    screen.moveCursor(3, 28);
    screen.writeText(" TELOMIRA LOG ");
    screen.setColours(11, 1);
    screen.moveCursor(5, 5);
    screen.writeText(" Call                 Ring");
    screen.moveCursor(6, 5);
    screen.writeText("Number     Time       Count          Result");
    screen.moveCursor(8, 1);
    screen.showCursor(false);
    screen.setColours(14, 1);
    screen.setTextWindow(8);
    for (int i = 0; i < 18; ++i) screen.writeText(std::string(80, ' '), true);
}

void returnToMainScreen(Program& p) {
    drawMenuBar(p);
    drawLogPanel(p);
    showStatus(p);
    functionKeyTrapsOn(p);
}

}  // namespace telomira
