// The start-up modem check, the modem-not-responding dialog, and the two
// recoveries: the modem-error handling (restart of the whole program) and
// the off-line recovery (back to the monitoring loop entry).
#pragma once

#include <exception>

namespace telomira {

class Program;

// Repeats until the modem answers "ATV0" with "0" or the user quits.
void checkModem(Program& p);
// Shows the dialog, closes the channel, returns dialogChoice 1 ENTER, 2 F1, 3 ESC.
int modemNotRespondingDialog(Program& p);
// The dialog, the modem settings editor on F1, then a restart of the whole
// program (RestartProgram) or the exit sequence on ESC.
[[noreturn]] void handleModemError(Program& p);
// One report per episode on the status line and in the log, the pause; the
// caller then resumes at the monitoring loop entry.
void handleModemOffline(Program& p);

}  // namespace telomira
