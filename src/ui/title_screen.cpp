// The two screens of the program's start: the colour check, which ends a
// run on a display without 80x25 colour text, and the title screen.
#include <string>
#include <vector>

#include "core/control.h"
#include "core/program.h"
#include "platform/platform_error.h"
#include "ui/frames.h"
#include "ui/screens.h"
#include "ui/trap_handlers.h"

namespace telomira {
namespace {

constexpr const char* productName = "Telomira";
// Each step of the sliding name stays this long, so the slide takes about
// half a second on any machine.
constexpr std::int64_t slideStepMs = 15;
constexpr std::int64_t finalWaitMs = 6000;

void pauseBriefly(Program& p) { p.waitUntil(p.nowMs() + slideStepMs); }

// The name grows in from the right until it ends at column 64, then
// slides left to column 33; its trailing blank wipes the letter left behind.
void slideName(Program& p) {
    const std::string name = productName;
    const int length = static_cast<int>(name.size());
    for (int k = 1; k <= length; ++k) {
        writeAt(p, 12, 65 - k, name.substr(0, static_cast<std::size_t>(k)), Colour::white);
        pauseBriefly(p);
    }
    for (int column = 65 - length; column >= 33; --column) {
        writeAt(p, 12, column, name + " ", Colour::white);
        pauseBriefly(p);
    }
}

// Ends at once on a key, which is taken away.
void waitForKeyOrTimeout(Program& p, std::int64_t ms) {
    const std::int64_t deadline = p.nowMs() + ms;
    while (!p.keyTraps.keyWaiting() && p.nowMs() < deadline) p.waitStep(deadline);
    p.keyTraps.pollKey();
}

}  // namespace

void colourCheck(Program& p) {
    try {
        p.platform.display.setColourText80();
        p.screen.setColours(Colour::black, Colour::black);
    } catch (const PlatformError& error) {
        // The four lines, then what the terminal lacked, so the user knows
        // whether to enlarge the window or change the terminal type; the
        // first and the lack in one line on stderr too, for a log.
        const std::string refusal = "This program requires a Color Monitor, CGA or higher";
        const std::string lack = std::string("(") + error.what() + ")";
        p.platform.display.showPlainMessage({
            "",
            refusal,
            "If you do not have a Color Monitor, you may contact:",
            "Orvande as documented in the TLREADME.TXT file",
            "to inquire about availability of a Monochrome Version.",
            "",
            lack,
        });
        throw ExitProgram{1, true, refusal + " " + lack};
    }
}

void showTitleScreen(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    s.frameWidth = 50;
    s.windowHeight = 10;
    drawCentredWindow(p);
    slideName(p);

    p.waitSeconds(1);
    writeAt(p, 13, 35, "Version:" + s.versionText, Colour::yellow);

    p.waitSeconds(1);
    writeAt(p, 17, 17, "Copyright (C) 1993-1995 the Telomira authors", Colour::yellow);
    writeAt(p, 18, 17, "All Rights Reserved.", Colour::yellow);

    p.waitSeconds(1);
    // F10 only ends this wait; quitting before the files are read is not offered here.
    p.keyTraps.trapOff(keyTrap::exit);
    screen.setColours(Colour::lightCyan, Colour::blue);
    waitForKeyOrTimeout(p, finalWaitMs);
    screen.setColours(Colour::yellow, Colour::blue);
    p.keyTraps.trapOn(keyTrap::exit);
}

}  // namespace telomira
