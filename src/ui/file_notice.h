// How a data file problem is shown: a beep and the message on row 25, and
// the same text as a notice in the status panel, which keeps it after the
// next redraw wipes row 25. Nothing waits for a key, so unattended saves
// (the power-failure test) go on.
#pragma once

#include "store/data_file.h"

namespace telomira {

class Program;

// Shows the problem, if there is one; the cursor and colours stay as they were.
void showFileProblem(Program& p, const FileOutcome& outcome);

}  // namespace telomira
