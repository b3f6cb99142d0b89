// The log path dialog: the directory prefix of the log file.
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;

// On ENTER: logPath set from the field; nothing follows (the log file menu
// saves the settings when it closes).
FollowUp editLogPath(Program& p);

}  // namespace telomira
