// The start-up modem check, the modem-not-responding dialog, and the two
// recoveries: the modem-error handling (restart of the whole program) and
// the off-line recovery (back to the monitoring loop entry).
#pragma once

#include <string_view>

namespace telomira {

class Program;

// Repeats until the modem answers "ATV0" with "0" or the user quits.
void checkModem(Program& p);
// Shows the dialog, closes the channel, returns dialogChoice 1 ENTER, 2 F1, 3 ESC.
int modemNotRespondingDialog(Program& p);
// The dialog, the modem settings editor on F1, then a restart of the whole
// program (RestartProgram) or the exit sequence on ESC. errorNumber is the
// failure's errno (any non-zero code is kept while the handling runs).
[[noreturn]] void handleModemError(Program& p, int errorNumber = 0);
// One report per episode on the status line and in the log, the pause, and
// on an open channel the escape and ATH that end a data connection the
// modem may still be in; the caller then resumes at the monitoring loop
// entry. A non-empty cause (a lost device, a modem that stopped answering)
// is added to the report as a line of its own. A broken channel is closed
// so that the loop entry reopens it.
void handleModemOffline(Program& p, std::string_view cause = {});

}  // namespace telomira
