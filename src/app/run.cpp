#include "app/run.h"

#include <exception>
#include <string>

#include "app/startup.h"
#include "core/control.h"
#include "core/events.h"
#include "core/program.h"
#include "modem/modem.h"
#include "store/call_log.h"

namespace telomira {
namespace {

ExitProgram runUntilExit(Program& p) {
    for (bool first = true;; first = false) {
        try {
            // A restart is a fresh state, no traps, no open channel, then
            // start-up again from its first step.
            resetToDefaults(p.s);
            p.keyTraps.reset();
            modemOf(p).armed = ErrorWindow::none;
            modemOf(p).serial.closeSerial();
            // After the reset, so that a notice of a failed outlet stays.
            if (first) emitEvent(p, plainEvent(EventName::started));
            startProgram(p);
        } catch (const RestartProgram&) {
            continue;
        } catch (const ExitProgram& exit) {
            modemOf(p).serial.closeSerial();
            return exit;
        }
    }
}

}  // namespace

ExitProgram runProgram(Program& p) {
    p.stopHandler = [](int signal) { throw ExitProgram{signalExitStatus(signal), false}; };
    // Before anything is read or written; held until the process ends. A
    // second program refused here has no events.
    p.platform.files.lockDirectory();
    try {
        const ExitProgram end = runUntilExit(p);
        // The last chance for log records still waiting for the disk.
        writeWaitingLogRecords(p);
        emitEvent(p, plainEvent(EventName::ended, "exit status " + std::to_string(end.status)));
        return end;
    } catch (const std::exception& error) {
        emitEvent(p, plainEvent(EventName::ended, error.what()));
        throw;
    }
}

}  // namespace telomira
