// The "Modem Set Up" form.
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;

// On ENTER: the settings stored and comOpenString built; the settings file
// is to be saved and the port reopened with them (the modem-error handling,
// which restarts the program anyway, leaves the port alone).
FollowUp editModemSettings(Program& p);

}  // namespace telomira
