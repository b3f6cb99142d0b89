// Waiting as the parts of the program below the Program see it, and input
// the wait takes in besides the keys. The Program implements StepWaits with
// its key traps live; a test of the modem alone drives it with a plain
// clock.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace telomira {

// A time the program did not run (it was stopped, or the machine could not
// run it): a wait that ended more than a quarter of a second later than it
// was to. What was taken in when it ended may have come at any time since
// the wait began.
struct StandStill {
    std::int64_t sinceMs = 0;
    std::int64_t untilMs = 0;
};

class StepWaits {
public:
    virtual std::int64_t nowMs() const = 0;
    // One step boundary; blocks until input arrives or the deadline passes.
    virtual void waitStep(std::int64_t deadlineMs) = 0;
    // Waits until the deadline has passed.
    void waitUntil(std::int64_t deadlineMs) {
        while (nowMs() < deadlineMs) waitStep(deadlineMs);
    }
    // The last time the program stood still, if it did.
    const std::optional<StandStill>& lastStandStill() const { return standStill_; }

protected:
    ~StepWaits() = default;
    std::optional<StandStill> standStill_;
};

// Input that every step of the wait takes in (the modem's channel), so a
// waiting program never sleeps on what has arrived already; also work that
// each step looks after (a file write that failed, tried again).
class StepInput {
public:
    virtual ~StepInput() = default;
    // True when anything new arrived.
    virtual bool takeIn(std::int64_t nowMs) = 0;
    // When takeIn has work to do even if nothing arrives: the wait wakes then.
    virtual std::int64_t nextTakeInMs() const { return noDeadline; }
};

}  // namespace telomira
