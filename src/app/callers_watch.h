// The watch of the callers file (--callers): read before the first call,
// again when its modification time changed (looked at when the shown minute
// changes, so once a minute) and whenever SIGUSR1 asks. What a read found is told on row 25,
// in the status panel and in the events; a file that cannot be read leaves
// no rule in force, so every call is handled as without the file.
#pragma once

namespace telomira {

class Program;

// At each pass of the monitoring wait; cheap when nothing is due.
void watchCallersFile(Program& p, bool minuteChanged);

}  // namespace telomira
