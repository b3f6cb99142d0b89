#include "ui/modem_dialog.h"

#include <array>
#include <string>

#include "core/program.h"
#include "ui/frames.h"

namespace telomira {
namespace {

constexpr int dialogColumn = 15;
// F1 answers the dialog; F2-F5 would open menus over it, so all five are
// off while it waits (F10 still quits).
constexpr int firstMenuTrap = 1, lastMenuTrap = 5;
const std::string f1Key{'\0', '\x3B'};

void writeAt(Screen& screen, int row, int column, const std::string& text) {
    screen.moveCursor(row, column);
    screen.writeText(text);
}

void drawDialog(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    clearBelowMenu(p, 5);
    s.frameWidth = 50;
    buildFrameLines(s);
    screen.setColours(14, 1);
    const std::array<const std::string*, 7> rows{&s.frameTop,  &s.frameSide, &s.frameDivider, &s.frameSide,
                                                 &s.frameSide, &s.frameSide, &s.frameBottom};
    for (int i = 0; i < 7; ++i) writeAt(screen, 5 + i, dialogColumn, *rows[static_cast<std::size_t>(i)]);
    writeAt(screen, 9, dialogColumn, s.frameDivider);
    writeAt(screen, 10, 18, "<ESC=Cancel>    <F1=Set Modem>    <        >");
    screen.setColours(15, 1);
    writeAt(screen, 10, 53, "ENTER=OK");
    writeAt(screen, 6, 27, "The Modem is not responding!");
    screen.moveCursor(8, 20);
    screen.showCursor(false);
    screen.setColours(14, 1);
    screen.writeText("Please Check ");
    screen.setColours(11, 1);
    screen.writeText("power and setup");
    screen.setColours(14, 1);
    screen.writeText(" and try again");
}

int choiceFor(const std::string& key) {
    if (key == "\r") return 1;
    if (key == f1Key) return 2;
    if (key == "\x1b") return 3;
    return 0;
}

}  // namespace

void showModemCheckWindow(Program& p) {
    p.s.frameWidth = 20;
    p.s.windowHeight = 1;
    drawCentredWindow(p);
    p.screen.setColours(15, p.screen.background());
    p.screen.showCursor(false);
    p.screen.moveCursor(14, 34);
    p.screen.writeText("Checking Modem");
}

int modemNotRespondingDialog(Program& p) {
    State& s = p.s;
    s.dialogChoice = 0;
    p.screen.beep();
    drawDialog(p);
    p.serial.closeSerial();
    std::array<bool, lastMenuTrap + 1> wasOn{};
    for (int t = firstMenuTrap; t <= lastMenuTrap; ++t) {
        wasOn[static_cast<std::size_t>(t)] = p.keyTraps.isOn(t);
        p.keyTraps.trapOff(t);
    }
    while (s.dialogChoice == 0) s.dialogChoice = static_cast<Int>(choiceFor(p.waitForKey()));
    for (int t = firstMenuTrap; t <= lastMenuTrap; ++t)
        if (wasOn[static_cast<std::size_t>(t)]) p.keyTraps.trapOn(t);
    p.screen.setTextWindow(5);
    p.screen.setColours(14, 0);
    p.screen.clearWindow();
    return s.dialogChoice;
}

}  // namespace telomira
