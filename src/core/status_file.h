// The status file of the running program, always written (whatever the
// command line switched on), so that `telomira --status` can answer for any
// Telomira that runs. It is replaced atomically like the data files, when
// what it shows changes but never more than once a second: a change within
// the second of the last write waits for that second to end, and the
// program's wait wakes for it. The end of the run is written at once.
//
// It is the one outlet that is always on and that also takes the moments
// only the status shows (reachesOutlets). It never holds up or stops the
// program: a write that fails is dropped (the next change tries again)
// without a notice, as the file is for onlookers and the data files' own
// notices already tell of a directory that cannot be written.
#pragma once

#include <cstdint>

#include "core/event_outlet.h"
#include "core/run_status.h"

namespace telomira {

inline constexpr std::int64_t statusWriteIntervalMs = 1000;

class StatusFileOutlet : public EventOutlet {
public:
    StatusFileOutlet() : EventOutlet("Status file: ") {}
    bool switchedOn(const Options&) const override { return true; }
    bool takes(EventName) const override { return true; }
    // Takes the event into the status and writes the file when its second
    // has come.
    void take(Program& p, const Event& event) override;
    // Writes a change that waited for its second.
    void service(Program& p) override;
    std::int64_t deadlineMs() const override;

    const RunStatus& status() const { return status_; }

private:
    std::int64_t nextWriteMs() const;
    void write(Program& p);

    RunStatus status_;
    bool changeUnwritten_ = false;
    bool everWritten_ = false;
    std::int64_t lastWriteMs_ = 0;
};

}  // namespace telomira
