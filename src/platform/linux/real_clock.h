// The machine's clocks: CLOCK_MONOTONIC for every deadline (it never jumps,
// not at midnight, not when the time is set), the local wall clock only for
// the texts that show the date and time.
#pragma once

#include "platform/platform.h"

namespace telomira {

class RealClock : public Clock {
public:
    std::int64_t monotonicMs() const override;
    LocalTime localTime() const override;
};

}  // namespace telomira
