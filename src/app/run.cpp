#include "app/run.h"

#include <exception>
#include <string>

#include "app/startup.h"
#include "app/station.h"
#include "core/control.h"
#include "core/events.h"
#include "store/call_log.h"

namespace telomira {
namespace {

ExitProgram runUntilExit(Station& station) {
    Program& p = station.program;
    Modem& modem = station.line.modem;
    for (bool first = true;; first = false) {
        try {
            // A restart is a fresh state, no traps, no open channel, then
            // start-up again from its first step.
            resetToDefaults(p.s);
            p.keyTraps.reset();
            modem.arm(ErrorWindow::none);
            modem.closeModemChannel();
            // After the reset, so that a notice of a failed outlet stays.
            if (first) p.emit(plainEvent(EventName::started));
            startProgram(station);
        } catch (const RestartProgram&) {
            continue;
        } catch (const ExitProgram& exit) {
            modem.closeModemChannel();
            return exit;
        }
    }
}

}  // namespace

ExitProgram runProgram(Station& station) {
    Program& p = station.program;
    p.stopHandler = [](int signal) { throw ExitProgram{signalExitStatus(signal), false}; };
    // Before anything is read or written; held until the process ends. A
    // second program refused here has no events.
    p.platform.files.lockDirectory();
    try {
        const ExitProgram end = runUntilExit(station);
        // The last chance for log records still waiting for the disk.
        writeWaitingLogRecords(station.line.log);
        p.emit(plainEvent(EventName::ended, "exit status " + std::to_string(end.status)));
        return end;
    } catch (const std::exception& error) {
        p.emit(plainEvent(EventName::ended, error.what()));
        throw;
    }
}

}  // namespace telomira
