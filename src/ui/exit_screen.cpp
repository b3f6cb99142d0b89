// The user's own end of a run, F10 (or ESC in the not-responding dialog):
// the clean-exit mark saved, the port closed, and the farewell window left
// on the display.
#include "core/control.h"
#include "core/program.h"
#include "ui/follow_up.h"
#include "ui/frames.h"
#include "ui/screens.h"

namespace telomira {

void runExitSequence(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    s.cleanExitFlag = 1;
    // Before start-up has read the settings, saving would overwrite the
    // user's file with the defaults.
    if (s.startupDone > 0) carryOut(p, {.saveSettings = true});
    p.serial.closeSerial();

    screen.setTextWindow(1);
    screen.setColours(Colour::yellow, Colour::black);
    screen.clearWindow();
    s.frameWidth = 40;
    s.windowHeight = 1;
    drawCentredWindow(p);
    writeAt(p, 14, 22, "Thank You for using Telomira!", Colour::yellow);
    // The caller of the run shows this last picture and keeps it on the display.
    throw ExitProgram{0};
}

}  // namespace telomira
