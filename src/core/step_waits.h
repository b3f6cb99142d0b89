// Waiting as the parts of the program below the Program see it, and input
// the wait takes in besides the keys. The Program implements StepWaits with
// its key traps live; a test of the modem alone drives it with a plain
// clock.
#pragma once

#include <cstdint>

namespace telomira {

class StepWaits {
public:
    virtual std::int64_t nowMs() const = 0;
    // One step boundary; blocks until input arrives or the deadline passes.
    virtual void waitStep(std::int64_t deadlineMs) = 0;
    // Waits until the deadline has passed.
    void waitUntil(std::int64_t deadlineMs) {
        while (nowMs() < deadlineMs) waitStep(deadlineMs);
    }

protected:
    ~StepWaits() = default;
};

// Input that every step of the wait takes in (the modem's channel), so a
// waiting program never sleeps on what has arrived already.
class StepInput {
public:
    virtual ~StepInput() = default;
    // True when anything new arrived.
    virtual bool takeIn(std::int64_t nowMs) = 0;
};

}  // namespace telomira
