// What the command line switches on beyond the program's own behaviour: the
// outlets of the events, the caller's number in the page and the callers
// file. Set once before
// the run and kept across restarts, so it is not part of State. Every field
// at its default leaves the program exactly as it is without options. The
// option table of the command line points into these fields.
#pragma once

#include <string>

namespace telomira {

struct Options {
    std::string eventsFile;                   // --events FILE: one JSON object per event and line
    std::string eventCommand;                 // --on-event CMD: run through /bin/sh -c for each event
    bool pageCallerId = false;                // --page-caller-id: the caller's number in the page
    bool systemLog = false;                   // --syslog: the program's life in the system log
    std::string systemLogIdent = "telomira";  // --syslog-ident NAME: the name its lines go under
    std::string callersFile;                  // --callers FILE: ignore, pick-up and page rules by caller
};

}  // namespace telomira
