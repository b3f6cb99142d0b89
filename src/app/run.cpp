#include "app/run.h"

#include <exception>
#include <string>

#include "app/startup.h"
#include "core/control.h"
#include "core/events.h"
#include "core/program.h"
#include "ui/screens.h"

namespace telomira {
namespace {

int runUntilExit(Program& p) {
    for (bool first = true;; first = false) {
        try {
            // A restart is a fresh state, no traps, no open channel, then
            // start-up again from its first step.
            resetToDefaults(p.s);
            p.keyTraps.reset();
            p.armed = ErrorWindow::none;
            p.serial.closeSerial();
            // After the reset, so that a notice of a failed outlet stays.
            if (first) emitEvent(p, plainEvent(EventName::started));
            startProgram(p);
        } catch (const RestartProgram&) {
            continue;
        } catch (const ExitProgram& exit) {
            p.serial.closeSerial();
            return exit.status;
        }
    }
}

}  // namespace

int runProgram(Program& p) {
    p.stopHandler = [&p] { runExitSequence(p); };
    try {
        const int status = runUntilExit(p);
        emitEvent(p, plainEvent(EventName::ended, "exit status " + std::to_string(status)));
        return status;
    } catch (const std::exception& error) {
        emitEvent(p, plainEvent(EventName::ended, error.what()));
        throw;
    }
}

}  // namespace telomira
