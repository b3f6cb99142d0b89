// The farewell window of the user's own end of a run.
#include "core/program.h"
#include "ui/frames.h"
#include "ui/screens.h"

namespace telomira {

void showFarewell(Program& p, bool exitRecorded) {
    State& s = p.s;
    Screen& screen = p.screen;
    screen.setTextWindow(1);
    screen.setColours(Colour::yellow, Colour::black);
    screen.clearWindow();
    s.frameWidth = 40;
    s.windowHeight = 1;
    drawCentredWindow(p);
    if (!exitRecorded) writeAt(p, 11, 7, exitNotRecordedText, Colour::lightRed);
    writeAt(p, 14, 22, "Thank You for using Telomira!", Colour::yellow);
}

}  // namespace telomira
