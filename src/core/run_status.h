// What a running Telomira tells the world outside through its status file
// (`telomira --status` reads it): its process id, since when it runs, the
// modem's state, the last call (with what the callers file decided), the
// last page, the pages waiting and the callers file's rules. The record is kept from
// the events of the run, so the call cycle and the modem code know nothing
// of it; this part is pure (the record and its text), the writing is
// core/status_file.h.
#pragma once

#include <string>

#include "core/events.h"

namespace telomira {

// Hidden beside the lock, in the data directory: it is the program's own,
// not one of the data files.
inline constexpr const char* statusFileName = ".telomira.status";

// The keys of the status file's "key: value" lines, in their order.
inline constexpr const char* statusKeys[] = {"pid",       "since",         "state",   "last call",
                                             "last page", "pages waiting", "callers", "updated"};

struct RunStatus {
    long processId = 0;
    std::string since;     // the time of the started event
    std::string state;     // "watching", "dialling 5550100 (call 3)", "off line: ..."
    std::string lastCall;  // "" until the first call
    std::string lastPage;  // "" until the first page
    std::string pagesWaiting;  // "" while none waits
    std::string callers;       // what the callers file gave (--callers): "4 rules in force", or what is wrong
    // What the page events without a call are for ("reminder"), from the
    // event that made such a page due.
    std::string pageFor;
};

// Takes the event into the record; true when the text of the file changes.
bool takeIntoStatus(RunStatus& status, const Event& event);

// The file's content: a "key: value" line for each of statusKeys, in UTF-8,
// control characters of the modem's texts as blanks; `updated` is the time
// of the write.
std::string statusFileText(const RunStatus& status, const std::string& updated);

}  // namespace telomira
