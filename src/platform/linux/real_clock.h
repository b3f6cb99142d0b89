// The machine's clocks: CLOCK_MONOTONIC for every deadline (it never jumps,
// not at midnight, not when the time is set), the local wall clock for the
// texts that show the date and time, and CLOCK_BOOTTIME with the kernel's
// boot id for what must be measured across a restart of the program.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace telomira {

class RealClock : public Clock {
public:
    std::int64_t monotonicMs() const override;
    LocalTime localTime() const override;
    BootClock bootClock() const override;

private:
    // Read once: it cannot change while the program runs.
    mutable std::optional<std::string> bootId_;
};

}  // namespace telomira
