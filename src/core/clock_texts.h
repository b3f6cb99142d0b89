// The texts of the clock that the screens, the status entries and the call
// log show: the date, the time of day and the first five characters of it,
// also for an earlier moment of the monotonic clock. They read any Clock, so
// the call handling takes them from the clock it was given and the Program
// from the platform's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace telomira {

// "MM-DD-YYYY" and "HH:MM:SS".
std::string dateText(const Clock& clock);
std::string timeText(const Clock& clock);
// The first five characters of timeText.
std::string systemTime5(const Clock& clock);
// The same for an earlier moment on the monotonic clock.
std::string systemTime5At(const Clock& clock, std::int64_t monotonicMs);
double secondsSinceMidnight(const Clock& clock);

}  // namespace telomira
