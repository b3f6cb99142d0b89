#include "app/exit_sequence.h"

#include "app/carry_out.h"
#include "core/control.h"
#include "core/program.h"
#include "modem/modem.h"
#include "ui/screens.h"

namespace telomira {

void runExitSequence(Program& p) {
    State& s = p.s;
    s.cleanExitFlag = 1;
    // Before start-up has read the settings, saving would overwrite the
    // user's file with the defaults.
    if (s.startupDone > 0) carryOut(p, {.saveSettings = true});
    modemOf(p).serial.closeSerial();
    showFarewell(p);
    // The caller of the run shows this last picture and keeps it on the display.
    throw ExitProgram{0};
}

}  // namespace telomira
