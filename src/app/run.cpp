#include "app/run.h"

#include "app/startup.h"
#include "core/control.h"
#include "core/program.h"

namespace telomira {

ExitProgram runProgram(Program& p) {
    p.stopHandler = [](int signal) { throw ExitProgram{signalExitStatus(signal), false}; };
    // Before anything is read or written; held until the process ends.
    p.platform.files.lockDirectory();
    for (;;) {
        try {
            // A restart is a fresh state, no traps, no open channel, then
            // start-up again from its first step.
            resetToDefaults(p.s);
            p.keyTraps.reset();
            p.armed = ErrorWindow::none;
            p.serial.closeSerial();
            startProgram(p);
        } catch (const RestartProgram&) {
            continue;
        } catch (const ExitProgram& exit) {
            p.serial.closeSerial();
            return exit;
        }
    }
}

}  // namespace telomira
