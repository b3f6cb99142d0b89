// The monitoring loop and the status display: the log panel of the main
// screen, the growing status text and the wait for a ring, a due reminder
// or F5. Every call cycle returns to the loop start.
#pragma once

#include <string>
#include <string_view>

namespace telomira {

class Program;

// Loop entry, then the loop for ever. The modem error windows are caught
// here: the off-line recovery comes back through the loop entry, and the
// modem-error handling restarts the program. Leaves only by exception.
[[noreturn]] void runMonitoring(Program& p);

// Loop entry steps: initialise the modem, draw the main screen, reset the
// call counter. (Called by runMonitoring, also after an off-line recovery.)
void enterMonitoring(Program& p);
// The log panel on rows 2-7 and a cleared entry area.
void drawLogPanel(Program& p);
// One loop start: a new "Waiting" entry, the wait, and the call cycle or
// reminder it leads to. Returns at the end of that cycle.
void monitorLoop(Program& p);
// Prints statusLine from row 8 inside the text window of rows 8-25.
void showStatus(Program& p);

// The status text operations of the call handling: cut the last n
// characters, append a text.
void cutStatus(Program& p, std::size_t n);
void appendStatus(Program& p, std::string_view text);
// Appends a new entry: indent, call number with leading blank, 6 blanks,
// the clock, 4 blanks and "Waiting".
void appendWaitingEntry(Program& p, long callNumber);
// A finished line of its own placed just before the current entry, for
// notices that are not part of a call (a log that cannot be written).
void addStatusNotice(Program& p, std::string_view text);
// The first five characters of the system time through normalizeTime.
std::string formattedClock(Program& p);

}  // namespace telomira
