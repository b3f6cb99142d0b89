// The " Dial Timing Set Up " form.
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;

// On ENTER: the timing stored; the modem is to be re-initialised and the
// settings saved.
FollowUp editDialTiming(Program& p);

}  // namespace telomira
