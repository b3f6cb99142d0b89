// The reminder editor and its time entry (own layout, not the form engine).
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;

// On ENTER: the reminders read back from the screen; the reminders file is
// to be saved.
FollowUp editReminders(Program& p);

}  // namespace telomira
