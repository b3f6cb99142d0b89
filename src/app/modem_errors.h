// The start-up modem check and the modem-error handling: what follows a
// modem that does not answer or a channel that fails while the handling is
// armed. Both show the not-responding dialog and act on its answer.
#pragma once

namespace telomira {

class Program;

// Repeats until the modem answers "ATV0" with "0" or the user quits.
void checkModem(Program& p);
// The dialog, the modem settings editor on F1, then a restart of the whole
// program (RestartProgram) or the exit sequence on ESC. errorNumber is the
// failure's errno (any non-zero code is kept while the handling runs).
[[noreturn]] void handleModemError(Program& p, int errorNumber = 0);

}  // namespace telomira
