// The key traps of the whole run and the main screen's menu bar: the arrow
// keys store their direction for the forms, F10 ends the program at any
// time, and F1 to F5 open the About box and the menus from the main screen.
#include <array>
#include <string>

#include "app/monitor.h"
#include "core/program.h"
#include "ui/menus.h"
#include "ui/screens.h"

namespace telomira {
namespace {

constexpr int exitTrap = 10;
constexpr int firstMenuTrap = 1;
constexpr int lastMenuTrap = 5;
// Shift states under which a cursor key arrives: none, and the extended
// cursor keys while Num Lock is on.
constexpr std::uint8_t plainShift = 0;
constexpr std::uint8_t numLockShift = 160;

struct ArrowKey {
    std::uint8_t scanCode;
    const char* text;
};
constexpr std::array<ArrowKey, 4> arrowKeys{{{72, "Up"}, {75, "Lt"}, {77, "Rt"}, {80, "Dn"}}};

void showAboutFromMenu(Program& p) {
    functionKeyTrapsOff(p);
    showAboutBox(p);
    p.keyboard.discardWaiting();
    p.waitForKey();
    p.screen.setColours(14, 5);
    returnToMainScreen(p);
}

}  // namespace

void installKeyTraps(Program& p) {
    Keyboard& keyboard = p.keyboard;
    for (std::size_t i = 0; i < arrowKeys.size(); ++i) {
        const ArrowKey key = arrowKeys[i];
        const int numLockTrap = Keyboard::firstDefinedTrap + static_cast<int>(i);
        const int plainTrap = numLockTrap + static_cast<int>(arrowKeys.size());
        keyboard.defineKey(numLockTrap, numLockShift, key.scanCode);
        keyboard.defineKey(plainTrap, plainShift, key.scanCode);
        for (int trap : {numLockTrap, plainTrap}) {
            keyboard.setHandler(trap, [&p, key] { p.s.arrowKeyText = key.text; });
            keyboard.trapOn(trap);
        }
    }
    // Defined for completeness of the key table; nothing handles them.
    keyboard.defineKey(23, plainShift, 27);
    keyboard.defineKey(24, plainShift, 83);
    keyboard.setHandler(exitTrap, [&p] { runExitSequence(p); });
    keyboard.trapOn(exitTrap);
}

void functionKeyTrapsOff(Program& p) {
    for (int trap = firstMenuTrap; trap <= lastMenuTrap; ++trap) p.keyboard.trapOff(trap);
}

void functionKeyTrapsOn(Program& p) {
    for (int trap = firstMenuTrap; trap <= lastMenuTrap; ++trap) p.keyboard.trapOn(trap);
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
    Keyboard& keyboard = p.keyboard;
    keyboard.setHandler(1, [&p] { showAboutFromMenu(p); });
    keyboard.setHandler(2, [&p] { settingsMenu(p); });
    keyboard.setHandler(3, [&p] { logFileMenu(p); });
    keyboard.setHandler(4, [&p] { reminderMenu(p); });
    keyboard.setHandler(5, [&p] { p.s.simulateRequest = 1; });
    functionKeyTrapsOn(p);
}

void returnToMainScreen(Program& p) {
    drawMenuBar(p);
    drawLogPanel(p);
    showStatus(p);
    functionKeyTrapsOn(p);
}

}  // namespace telomira
