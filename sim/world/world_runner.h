// Runs a world's plan through the whole program on the simulated platform
// (the Hayes modem emulator at the far end, the files in memory), in
// virtual time, and keeps what the user could see of it: the dial lines
// and whether the pager got each, the rings that reached the program's
// side of the line, every line of the events file, the call log, and the
// runs of the program (a kill drops the Program with the files as they
// are; the next one starts on them). Times are from the world's start.
// The program runs with --page-caller-id, so that each page names its call,
// --events (on another disk than the data: a full disk does not take the
// events the oracle reads) and, as the world has it, --callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/hayes_modem.h"
#include "sim/world/world.h"

namespace telomira::world {

// One run of the program, from its start to its end.
struct ProgramRun {
    enum class End { killed, powerCut, quit, failed, worldEnd };
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    End end = End::worldEnd;
    std::string why;                // the error of a failed run
    std::size_t logBytesAtEnd = 0;  // the call log's size when it ended
};

struct TimedLine {
    std::int64_t ms = 0;
    std::string text;
};

struct Window {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    bool holds(std::int64_t ms) const { return ms >= fromMs && ms < toMs; }
};

// The wall clock shows the true time plus skewMs from atMs on.
struct WallSkew {
    std::int64_t atMs = 0;
    std::int64_t skewMs = 0;
};

struct WorldRecord {
    std::vector<ProgramRun> runs;
    std::vector<DialRecord> dials;  // ms and deliveredMs from the world's start
    std::vector<std::int64_t> ringsHandedOver;
    std::vector<std::int64_t> callerIdsHandedOver;
    std::vector<TimedLine> events;     // the events file, a line each, when written
    std::string log;                   // the call log as the disk holds it
    std::vector<TimedLine> logWrites;  // each append: when, and the bytes that reached the disk
    std::vector<Window> diskFull;
    std::vector<WallSkew> wallSkews;  // from the start on, in time order
    std::vector<TimedLine> happened;  // what the world did, for the timeline
    // The largest seen at the probes (every six hours of the world).
    std::size_t mostStatusBytes = 0;
    std::size_t mostWaitingLogRecords = 0;
    std::size_t mostPendingBytes = 0;
    std::size_t mostPagesFromLastRun = 0;
};

WorldRecord runWorld(const WorldPlan& plan);

}  // namespace telomira::world
