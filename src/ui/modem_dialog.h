// What the user sees of the start-up modem check: the "Checking Modem"
// window, and the modem-not-responding dialog that a failed check or the
// modem-error handling shows.
#pragma once

#include <cstdint>
#include <string_view>

namespace telomira {

class Program;

// A dialog nobody answers checks again by itself after this long, as ENTER
// would, so that a modem that appears later is found without a key.
constexpr std::int64_t modemRecheckAfterMs = 30'000;

// The centred window with "Checking Modem".
void showModemCheckWindow(Program& p);
// Shows the dialog with the problem (the device tried and why it failed) on
// the line below its window, returns dialogChoice 1
// ENTER, 2 F1, 3 ESC; 1 also when no key came for modemRecheckAfterMs.
int modemNotRespondingDialog(Program& p, std::string_view problem = {});

}  // namespace telomira
