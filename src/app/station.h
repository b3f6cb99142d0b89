// The whole program as app/ puts it together: the Program (the screen, the
// keys, the wait, the outlets of the events; what ui/ works with) and the
// line it watches (calls/line.h: the Modem, the call log, the caller rules;
// what calls/ works with). Built once for a run and kept across restarts;
// the wiring is here and nowhere else: every step of the Program's wait
// takes in the modem's bytes, the line waits through the Program and hands
// its events to the Program's outlets, and the system log asks the Modem
// where it is.
#pragma once

#include "calls/line.h"
#include "calls/waiting_pages.h"
#include "core/program.h"
#include "platform/platform.h"

namespace telomira {

class Station {
public:
    explicit Station(Platform& platform);
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    Program program;
    Line line;

private:
    PendingFileRetry pendingFileRetry_{line};
};

}  // namespace telomira
