// The whole run of the program: start-up, the monitoring loop, restarts
// (every variable back to its default, start-up again) and the end.
#pragma once

#include "core/control.h"

namespace telomira {

class Station;

// A signal that ends the run (SIGTERM, SIGHUP, SIGINT) ends it with the
// shell's status for it, 128 plus the signal number.
constexpr int signalExitStatus(int signal) { return 128 + signal; }

// Runs the program from its first start-up step until it ends, and returns
// how it ended. First of all it takes the lock of the data directory; when
// another Telomira holds it, DirectoryInUse leaves at once, before any data
// file was read or written. F10 (and ESC in the not-responding dialog) leave through
// the exit sequence, which marks the clean exit. A signal is a shutdown, a
// reboot or a closed terminal, not the user's quit: the port is given back
// and the program ends at once without that mark, so the next start still
// sees a power failure.
ExitProgram runProgram(Station& station);

}  // namespace telomira
