/*
 * Reads two system clocks, one cut down to whole milliseconds, the other broken into local
 * calendar fields.
 */
#include "platform/linux/real_clock.h"

#include <time.h>

namespace telomira {

std::int64_t RealClock::monotonicMs() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

LocalTime RealClock::localTime() const {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second shows as the last second of its minute.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    // From the same reading as the seconds, so the two belong together.
    t.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    t.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
    return t;
}

}  // namespace telomira
