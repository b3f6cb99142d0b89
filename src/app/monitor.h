// The monitoring loop: the main screen, a "Waiting" entry, and the wait for
// a ring, a due reminder or F5. Every call cycle returns to the loop start.
#pragma once

namespace telomira {

class Station;

// Loop entry, then the loop for ever. The modem error windows are caught
// here: the off-line recovery comes back through the loop entry, and the
// modem-error handling restarts the program. Leaves only by exception.
[[noreturn]] void runMonitoring(Station& station);

// Loop entry: initialise the modem, draw the main screen, reset the call
// counter. (Called by runMonitoring, also after an off-line recovery.)
void enterMonitoring(Station& station);
// One loop start: a new "Waiting" entry, the wait, and the call cycle or
// reminder it leads to. Returns at the end of that cycle.
void monitorLoop(Station& station);

}  // namespace telomira
