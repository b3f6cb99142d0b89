// Wall-clock moments as seconds since 1970 UTC, for what must outlive the
// run (a page waiting across a restart): the monotonic clock of the
// deadlines starts anew with every process, the wall clock does not.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace telomira {

// Seconds since 1970 UTC of a local time (its offset taken off).
std::int64_t epochSecondsOf(const LocalTime& time);
// The local time of that moment, in the given offset from UTC.
LocalTime localTimeAt(std::int64_t epochSeconds, int utcOffsetSeconds);
// Reads "2026-12-20T14:05:07+01:00" as isoTime (core/events.h) writes it;
// nothing for any other text or a date that does not exist.
std::optional<std::int64_t> epochSecondsOfIso(std::string_view text);

// The clocks read at one moment: a moment of this run's monotonic clock
// becomes a wall-clock second that outlives the run (wallSecondsAt), and
// the boot clock tells a later run how long ago that was.
struct ClockReading {
    std::int64_t monotonicMs = 0;
    std::int64_t wallMs = 0;  // since 1970 UTC
    int utcOffsetSeconds = 0;
    BootClock boot;
    // The wall-clock second of a monotonic moment; one still to come is
    // rounded up, so that what is due then is never early.
    std::int64_t wallSecondsAt(std::int64_t monotonicMs) const;
};
ClockReading readClocks(const Clock& clock);

}  // namespace telomira
