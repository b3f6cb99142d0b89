// The " Message Pick Up and Group Dialing Modes " form.
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;

// On ENTER: the modes stored; the settings are to be saved.
FollowUp editPickUpModes(Program& p);

}  // namespace telomira
