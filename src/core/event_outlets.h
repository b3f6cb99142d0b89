// The outlets of the events, the one place they are built: each is a field
// here and a row of all(), in the order an event is handed to them. They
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
#include "core/status_file.h"
#include "core/system_log_outlet.h"

namespace telomira {

class Program;

struct EventOutlets {
    StatusFileOutlet status;
    EventsFileOutlet eventsFile;
    EventCommandOutlet commands;
    SystemLogOutlet systemLog;

    std::array<EventOutlet*, 4> all() { return {&status, &eventsFile, &commands, &systemLog}; }
};

// Every outlet's work at a step of the wait; never throws, never blocks.
void serviceOutlets(Program& p);
// The earliest time an outlet has something to do without being woken.
std::int64_t outletsDeadlineMs(Program& p);

}  // namespace telomira
