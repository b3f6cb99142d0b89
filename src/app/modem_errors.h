// The start-up modem check and the modem-error handling: what follows a
// modem that does not answer or a channel that fails while the handling is
// armed. Both show the not-responding dialog and act on its answer.
#pragma once

#include <string_view>

namespace telomira {

class Station;

// Repeats until the modem answers "ATV0" with "0" or the user quits; the
// dialog says which device was tried and why it failed.
void checkModem(Station& station);
// The dialog, the modem settings editor on F1, then a restart of the whole
// program (RestartProgram) or the exit sequence on ESC. errorNumber is the
// failure's errno (any non-zero code is kept while the handling runs); the
// problem, the failure's text, is shown below the dialog's window.
[[noreturn]] void handleModemError(Station& station, int errorNumber = 0, std::string_view problem = {});

}  // namespace telomira
