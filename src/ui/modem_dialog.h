// What the user sees of the start-up modem check: the "Checking Modem"
// window, and the modem-not-responding dialog that a failed check or the
// modem-error handling shows.
#pragma once

namespace telomira {

class Program;

// The centred window with "Checking Modem".
void showModemCheckWindow(Program& p);
// Shows the dialog, closes the channel, returns dialogChoice 1 ENTER, 2 F1, 3 ESC.
int modemNotRespondingDialog(Program& p);

}  // namespace telomira
