// The " Message Set Up " form (the digital message).
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;

// On ENTER: the message parts stored; the settings are to be saved, and the
// modem re-initialised when the message has a pause.
FollowUp editDigitalMessage(Program& p);

}  // namespace telomira
