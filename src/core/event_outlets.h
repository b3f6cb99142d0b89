// The outlets of the events, the one place they are built: each is a field
// here and a row of all(), in the order an event is handed to them. An
// event that leaves the line unwatched is followed by watch-stopped, and
// the first one that has it watched again by watch-resumed. They
// live for the whole run (across restarts, like the options). A new outlet
// is a class of its own (core/event_outlet.h), a field and a row here, and
// the option that switches it on (core/options.h and its row in
// app/command_line.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "core/event_commands.h"
#include "core/event_outlet.h"
#include "core/events_file_outlet.h"
#include "core/service_notify_outlet.h"
#include "core/status_file.h"
#include "core/system_log_outlet.h"
#include "core/test_page_desk.h"

namespace telomira {

class Program;

// The status file comes first: the others read its record of the run.
struct EventOutlets {
    StatusFileOutlet status;
    ServiceNotifyOutlet serviceManager;
    EventsFileOutlet eventsFile;
    EventCommandOutlet commands;
    SystemLogOutlet systemLog;
    TestPageDesk testPages;

    std::array<EventOutlet*, 6> all() {
        return {&status, &serviceManager, &eventsFile, &commands, &systemLog, &testPages};
    }

    // Whether watch-stopped was said last (and watch-resumed not since).
    bool watchStoppedSaid = false;
};

// Every outlet's work at a step of the wait; never throws, never blocks.
void serviceOutlets(Program& p);
// The earliest time an outlet has something to do without being woken.
std::int64_t outletsDeadlineMs(Program& p);

}  // namespace telomira
