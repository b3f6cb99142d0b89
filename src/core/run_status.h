// What a running Telomira tells the world outside through its status file
// (`telomira --status` reads it): its process id, since when it runs, the
// modem's state and whether the line is watched, the last call (with what
// the callers file decided), the last page, the pages waiting, the callers
// file's rules and where its heartbeat is kept. The record is kept from
// the events of the run, so the call cycle and the modem code know nothing
// of it; this part is pure (the record and its text), the writing is
// core/status_file.h.
#pragma once

#include <map>
#include <string>

#include "core/events.h"

namespace telomira {

// Hidden beside the lock, in the data directory: it is the program's own,
// not one of the data files.
inline constexpr const char* statusFileName = ".telomira.status";

// The keys of the status file's "key: value" lines, in their order.
inline constexpr const char* statusKeys[] = {"pid",       "since",         "state",   "watched",   "last call",
                                             "last page", "pages waiting", "callers", "heartbeat", "updated"};

// Whether the line is watched: not yet at the start, not while a form or
// the modem-not-responding dialog waits or the modem is off line, and not
// once the run ends.
enum class LineWatch { starting, watched, stopped, ended };

// The pages waiting at the start, before the pending file is read.
inline constexpr const char* pagesNotReadYet = "not read yet (starting)";

// Said after the call or page of the run before, carried on until this run
// has its own.
inline constexpr const char* lastRunMark = " (last run)";

struct RunStatus {
    long processId = 0;
    std::string since;  // the time of the started event
    std::string state;  // "watching", "dialling 5550100 (call 3)", "off line: ..."
    LineWatch watch = LineWatch::starting;
    std::string stoppedSince;  // when the line was last left unwatched
    std::string lastCall;      // "" until the first call
    std::string lastPage;      // "" until the first page
    std::string pagesWaiting;  // "" while none waits
    std::string callers;       // what the callers file gave (--callers): "4 rules in force", or what is wrong
    // What the page events without a call are for ("reminder"), from the
    // event that made such a page due.
    std::string pageFor;
    // The last call and page of the run before, as its file had them
    // (UTF-8), shown until this run has its own.
    std::string lastRunCall;
    std::string lastRunPage;
    std::string heartbeat;  // where the heartbeat is kept, "" when none is
};

// Takes the event into the record; true when the text of the file changes.
bool takeIntoStatus(RunStatus& status, const Event& event);

// The file's content: a "key: value" line for each of statusKeys, in UTF-8,
// control characters of the modem's texts as blanks; `updated` is the time
// of the write.
std::string statusFileText(const RunStatus& status, const std::string& updated);

// The "key: value" lines of a status file's text, by key.
std::map<std::string, std::string> statusFileLines(const std::string& text);

// Takes the last call and page of the run before from its file's text.
void takeLastRun(RunStatus& status, const std::string& lastRunText);

}  // namespace telomira
