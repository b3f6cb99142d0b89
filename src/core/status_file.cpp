/*
 * Folds the events of a run into one status record and rewrites the status file from it, with the
 * heartbeat kept alongside. Events come in through take(), which writes at once when the interval
 * allows; otherwise changeUnwritten_ stays set and service() writes later. deadlineMs() tells the
 * wait when that is due.
 */
#include "core/status_file.h"

#include <algorithm>
#include <exception>

#include "core/program.h"

namespace telomira {

// A watchdog of 30000 ms gives 15000, one of 600 gives 500 because of the lower bound, and 0 or
// less gives 60000.
std::int64_t heartbeatPeriodMs(std::int64_t watchdogMs) {
    constexpr std::int64_t shortestMs = 500;
    if (watchdogMs <= 0) return longestHeartbeatPeriodMs;
    return std::clamp(watchdogMs / 2, shortestMs, longestHeartbeatPeriodMs);
}

// INT64_MIN before the first write lets that write through at once, whatever the clock shows.
std::int64_t StatusFileOutlet::nextWriteMs() const {
    return everWritten_ ? lastWriteMs_ + statusWriteIntervalMs : INT64_MIN;
}

void StatusFileOutlet::write(Program& p) {
    // Set before the attempt, so a failed write also uses up its interval; a change left pending
    // would keep the deadline in the past.
    changeUnwritten_ = false;
    everWritten_ = true;
    lastWriteMs_ = p.nowMs();
    try {
        p.platform.files.writeOwnView(statusFileName, statusFileText(status_, isoTime(p.localTime())));
    } catch (const std::exception&) {
        // Dropped: see the header.
    }
}

// The start of the run: what the run before left, and the heartbeat.
void StatusFileOutlet::begin(Program& p) {
    status_.processId = p.platform.processId;
    try {
        constexpr std::size_t longestStatusFile = 64 * 1024;
        if (const auto before = p.platform.files.readFile(statusFileName, longestStatusFile))
            takeLastRun(status_, *before);
    } catch (const std::exception&) {
        // Nothing to carry on.
    }
    const std::int64_t period = heartbeatPeriodMs(p.platform.serviceManager.watchdogMs());
    status_.heartbeat = p.platform.heartbeat.begin(period);
    beatPeriodMs_ = status_.heartbeat.empty() ? 0 : period;
    nextBeatMs_ = status_.heartbeat.empty() ? noDeadline : p.nowMs() + period;
}

void StatusFileOutlet::take(Program& p, const Event& event) {
    if (event.name == EventName::started) begin(p);
    if (takeIntoStatus(status_, event)) changeUnwritten_ = true;
    if (event.name == EventName::ended) {
        p.platform.heartbeat.end();
        nextBeatMs_ = noDeadline;
    }
    // The end cannot wait for its second: nothing comes after it.
    if (changeUnwritten_ && (event.name == EventName::ended || p.nowMs() >= nextWriteMs())) write(p);
}

void StatusFileOutlet::service(Program& p) {
    if (changeUnwritten_ && p.nowMs() >= nextWriteMs()) write(p);
    if (p.nowMs() >= nextBeatMs_) {
        p.platform.heartbeat.beat();
        // Counted from now, so a long standstill is followed by one beat and not a burst.
        nextBeatMs_ = p.nowMs() + beatPeriodMs_;
    }
}

std::int64_t StatusFileOutlet::deadlineMs() const {
    return std::min(changeUnwritten_ ? nextWriteMs() : noDeadline, nextBeatMs_);
}

}  // namespace telomira
