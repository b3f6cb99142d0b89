// The status of the running program from outside, always kept (whatever
// the command line switched on), so that `telomira --status` can answer
// for any Telomira that runs: the status file in the data directory and
// the heartbeat (platform.h: Heartbeat).
//
// The file is a view, not a record: nothing is lost when a power cut takes
// its last writes, so it is written in place without a flush to disk
// (Files::writeOwnView), and on a full disk an update still gets through.
// It is written when what it shows changes but never more than once a
// second: a change within the second of the last write waits for that
// second to end, and the program's wait wakes for it. The end of the run
// is written at once. At the start it takes the last call and page of the
// run before from the file that run left.
//
// The heartbeat is renewed from the wait every heartbeatPeriodMs: as often
// as the service manager's watchdog asks to hear from the program (half
// its interval), at most once a minute.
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
inline constexpr std::int64_t longestHeartbeatPeriodMs = 60'000;

// The record of the run, as the program's status file shows it; the other
// outlets read it (it took each event first).
const RunStatus& runStatusOf(const Program& p);

// How often the heartbeat is renewed, for a watchdog of that interval
// (0: none).
std::int64_t heartbeatPeriodMs(std::int64_t watchdogMs);

class StatusFileOutlet : public EventOutlet {
public:
    StatusFileOutlet() : EventOutlet("Status file: ") {}
    bool switchedOn(const Options&) const override { return true; }
    bool takes(EventName) const override { return true; }
    // Takes the event into the status and writes the file when its second
    // has come.
    void take(Program& p, const Event& event) override;
    // Writes a change that waited for its second; renews the heartbeat.
    void service(Program& p) override;
    std::int64_t deadlineMs() const override;

    const RunStatus& status() const { return status_; }

private:
    void begin(Program& p);
    std::int64_t nextWriteMs() const;
    void write(Program& p);

    RunStatus status_;
    bool changeUnwritten_ = false;
    bool everWritten_ = false;
    std::int64_t lastWriteMs_ = 0;
    std::int64_t beatPeriodMs_ = 0;  // 0 while no heartbeat is kept
    std::int64_t nextBeatMs_ = noDeadline;
};

}  // namespace telomira
