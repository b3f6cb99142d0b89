// What the event outlets keep for the whole run (across restarts, like the
// options): the event commands that run or wait for their turn, and which
// troubles have already been noted on the status panel.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/platform.h"

namespace telomira {

struct RunningCommand {
    long id = 0;
    std::int64_t startedMs = 0;
    // Once asked to end (it ran too long): when it is forced to.
    std::int64_t forceAtMs = 0;
};

struct EventOutlets {
    std::vector<RunningCommand> running;
    std::deque<CommandRequest> waiting;  // started as running ones end
    // A trouble is noted once; the next success makes the next one noted.
    bool commandTroubleNoted = false;
    bool eventsFileTroubleNoted = false;
};

}  // namespace telomira
