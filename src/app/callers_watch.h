// The watch of the callers file (--callers): read before the first call,
// and again when it changed: looked at when the shown minute changes (so
// once a minute) and whenever SIGUSR1 asks. A file that did not change is
// not read again, however often it is asked; one that changes is read at
// most once a second (a change within the second is read when it is over).
// What a reading found is told on row 25, in the status panel and in the
// events, once: a reading that finds what the last one did says nothing. A
// file that cannot be read leaves no rule in force, so every call is
// handled as without the file.
#pragma once

#include <cstdint>

namespace telomira {

class Line;
class Station;

// At each pass of the monitoring wait; cheap when nothing is due.
void watchCallersFile(Station& station, bool minuteChanged);

// When a reading put off by the bound is due; noDeadline when none is.
std::int64_t callersReadDueMs(const Line& line);

}  // namespace telomira
