// The phone numbers editor (its own layout and cursor zones, not the form
// engine). afterPhoneNumbersFromMenu runs the steps after a return to the
// Set Up menu, once the list is saved: the group-mode adjustment and, while
// pickUpFormFollows (before the monitoring loop first started), the chain
// to the pick-up editor.
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;

// On ENTER: the list read back from the screen; the numbers file is to be saved.
FollowUp editPhoneNumbers(Program& p);
// Returns what the chained pick-up editor leaves to do, if it ran.
FollowUp afterPhoneNumbersFromMenu(Program& p);

}  // namespace telomira
