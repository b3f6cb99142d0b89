// The status file of the running program, always written (whatever the
// command line switched on), so that `telomira --status` can answer for any
// Telomira that runs. It is replaced atomically like the data files, when
// what it shows changes but never more than once a second: a change within
// the second of the last write waits for that second to end, and the
// program's wait wakes for it. The end of the run is written at once.
//
// It never holds up or stops the program: a write that fails is dropped
// (the next change tries again) without a notice, as the file is for
// onlookers and the data files' own notices already tell of a directory
// that cannot be written.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "core/run_status.h"

namespace telomira {

class Program;

inline constexpr std::int64_t statusWriteIntervalMs = 1000;

// Kept by the Program for the whole run, across restarts.
struct StatusFile {
    RunStatus status;
    bool changeUnwritten = false;
    bool everWritten = false;
    std::int64_t lastWriteMs = 0;
};

// Takes the event into the status and writes the file when its second has
// come. Never throws.
void takeStatusEvent(Program& p, const Event& event);
// Writes a change that waited for its second. Never throws.
void serviceStatusFile(Program& p);
// When serviceStatusFile has a write to make; noDeadline when none waits.
std::int64_t statusFileDeadlineMs(const Program& p);

}  // namespace telomira
