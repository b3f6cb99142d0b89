// Waiting for the parts of the program that need no Program (the Modem, the
// watched line): a plain clock that jumps to the deadline or to the serial
// device's next byte, whichever comes first, and lets the input take in what
// arrived, as the Program's wait does it. No screen, no keys.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/step_waits.h"
#include "sim/sim_platform.h"

namespace telomira::testing {

class ClockWaits : public StepWaits {
public:
    ClockWaits(SimClock& clock, SimSerial& device) : clock_(clock), device_(device) {}
    std::int64_t nowMs() const override { return clock_.monotonicMs(); }
    void waitStep(std::int64_t deadlineMs) override {
        ++steps;
        clock_.advanceTo(std::min(deadlineMs, device_.nextEventMs()));
        if (input) input->takeIn(nowMs());
    }
    StepInput* input = nullptr;
    int steps = 0;

private:
    SimClock& clock_;
    SimSerial& device_;
};

}  // namespace telomira::testing
