#include "ui/modem_dialog.h"

#include <array>
#include <string>
#include <string_view>

#include "core/program.h"
#include "core/text_values.h"
#include "ui/frames.h"

namespace telomira {
namespace {

constexpr int dialogColumn = 15;
// The lines below the window: room for a long device path and the reason.
constexpr int problemRow = 12, lastProblemRow = 15;
// F1 answers the dialog; F2-F5 would open menus over it, so all five are
// off while it waits (F10 still quits).
constexpr int firstMenuTrap = 1, lastMenuTrap = 5;
const std::string f1Key{'\0', '\x3B'};

void drawDialog(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    clearBelowMenu(p, 5);
    s.frameWidth = 50;
    buildFrameLines(s);
    const std::array<const std::string*, 7> rows{&s.frameTop,  &s.frameSide, &s.frameDivider, &s.frameSide,
                                                 &s.frameSide, &s.frameSide, &s.frameBottom};
    for (int i = 0; i < 7; ++i) writeAt(p, 5 + i, dialogColumn, *rows[static_cast<std::size_t>(i)], Colour::yellow);
    writeAt(p, 9, dialogColumn, s.frameDivider, Colour::yellow);
    writeAt(p, 10, 18, "<ESC=Cancel>    <F1=Set Modem>    <        >", Colour::yellow);
    writeAt(p, 10, 53, "ENTER=OK", Colour::white);
    writeAt(p, 6, 27, "The Modem is not responding!", Colour::white);
    screen.showCursor(false);
    writeAt(p, 8, 20, "Please Check ", Colour::yellow);
    screen.setColours(Colour::lightCyan, Colour::blue);
    screen.writeText("power and setup");
    screen.setColours(Colour::yellow, Colour::blue);
    screen.writeText(" and try again");
}

// Centred below the window, in as many rows as it takes.
void showProblem(Program& p, std::string_view problem) {
    constexpr std::size_t width = Screen::columns;
    int row = problemRow;
    for (const std::string& line : breakIntoRows(problem, width)) {
        if (row > lastProblemRow) break;
        writeAt(p, row++, 1 + static_cast<int>((width - line.size()) / 2), line, Colour::lightCyan, Colour::black);
    }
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
    p.screen.showCursor(false);
    writeAt(p, 14, 34, "Checking Modem", Colour::white);
}

int modemNotRespondingDialog(Program& p, std::string_view problem) {
    State& s = p.s;
    s.dialogChoice = 0;
    p.screen.beep();
    drawDialog(p);
    showProblem(p, problem);
    std::array<bool, lastMenuTrap + 1> wasOn{};
    for (int t = firstMenuTrap; t <= lastMenuTrap; ++t) {
        wasOn[static_cast<std::size_t>(t)] = p.keyTraps.isOn(t);
        p.keyTraps.trapOff(t);
    }
    // Every key, answering or not, shows that somebody is there and puts
    // the check by itself off again.
    while (s.dialogChoice == 0) {
        const std::string key = p.waitForKeyUntil(p.nowMs() + modemRecheckAfterMs);
        s.dialogChoice = static_cast<Int>(key.empty() ? 1 : choiceFor(key));
    }
    for (int t = firstMenuTrap; t <= lastMenuTrap; ++t)
        if (wasOn[static_cast<std::size_t>(t)]) p.keyTraps.trapOn(t);
    p.screen.setTextWindow(5);
    p.screen.setColours(Colour::yellow, Colour::black);
    p.screen.clearWindow();
    return s.dialogChoice;
}

}  // namespace telomira
