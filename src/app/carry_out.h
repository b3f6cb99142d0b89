// Carrying out what an editor or a menu left to do (a FollowUp): the files
// written and the modem re-initialised or its port reopened. Only app/ does
// this, right after the editor or the menu turn returns, so the effects of
// a form happen in one place and in one order.
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Station;

// In this order: the modem re-initialised, the files written (a failed
// write shown on row 25 and in the status panel), then the port closed and
// opened again with comOpenString and the modem re-initialised, with the
// modem-error handling armed, which stays armed after this returns.
// Returns false when a file could not be written.
bool carryOut(Station& station, const FollowUp& followUp);

}  // namespace telomira
