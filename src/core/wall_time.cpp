/*
 * Converts between calendar fields with a UTC offset and seconds since 1970 UTC: the chrono
 * calendar supplies the day number, plain arithmetic the time of day. Text is checked for shape
 * and ranges before its fields reach the same conversion that a clock reading goes through, which
 * checks nothing itself. A clock reading pairs monotonic and wall time, so that a monotonic moment
 * can later be placed on the wall clock.
 */
#include "core/wall_time.h"

#include <chrono>
#include <cstddef>

namespace telomira {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Rounds down where plain division rounds toward zero, for b above 0: -1 by 86400 gives -86400 /
// 86400 = -1, the day before 1970, not day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : (a - b + 1) / b; }

}  // namespace

std::int64_t epochSecondsOf(const LocalTime& t) {
    using namespace std::chrono;
    const sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} / static_cast<unsigned>(t.day)};
    const std::int64_t days = day.time_since_epoch().count();
    return days * secondsPerDay + t.hour * 3600 + t.minute * 60 + t.second - t.utcOffsetSeconds;
}

LocalTime localTimeAt(std::int64_t epochSeconds, int utcOffsetSeconds) {
    using namespace std::chrono;
    const std::int64_t local = epochSeconds + utcOffsetSeconds;
    const std::int64_t days = floorDiv(local, secondsPerDay);
    // Between 0 and 86399 even before 1970, because the day was rounded down; the clock fields
    // below are so never negative.
    const std::int64_t inDay = local - days * secondsPerDay;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    LocalTime t;
    t.year = static_cast<int>(date.year());
    t.month = static_cast<int>(static_cast<unsigned>(date.month()));
    t.day = static_cast<int>(static_cast<unsigned>(date.day()));
    t.hour = static_cast<int>(inDay / 3600);
    t.minute = static_cast<int>(inDay / 60 % 60);
    t.second = static_cast<int>(inDay % 60);
    t.utcOffsetSeconds = utcOffsetSeconds;
    return t;
}

std::optional<std::int64_t> epochSecondsOfIso(std::string_view text) {
    // Digits where the shape has '9', the other characters as they stand.
    constexpr std::string_view shape = "9999-99-99T99:99:99+99:99";
    if (text.size() != shape.size()) return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // The '+' place takes either sign. Once the loop ends, number() meets digits only.
        if (shape[i] == '9' ? !digit : shape[i] == '+' ? text[i] != '+' && text[i] != '-' : text[i] != shape[i])
            return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    LocalTime t;
    t.year = number(0, 4);
    t.month = number(5, 2);
    t.day = number(8, 2);
    t.hour = number(11, 2);
    t.minute = number(14, 2);
    t.second = number(17, 2);
    const int offsetHours = number(20, 2), offsetMinutes = number(23, 2);
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    // Refuses 2026-02-29 and also a leap second, :60.
    if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59 || offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    // The sign covers the minutes too: -03:30 is -12600.
    t.utcOffsetSeconds = (text[19] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    return epochSecondsOf(t);
}

std::int64_t ClockReading::wallSecondsAt(std::int64_t ms) const {
    const std::int64_t aheadMs = ms - monotonicMs;
    if (aheadMs <= 0) return floorDiv(wallMs + aheadMs, 1000);
    return floorDiv(wallMs, 1000) + (aheadMs + 999) / 1000;
}

ClockReading readClocks(const Clock& clock) {
    const LocalTime local = clock.localTime();
    // epochSecondsOf drops the milliseconds, so they are added back here.
    return {clock.monotonicMs(), epochSecondsOf(local) * 1000 + local.millisecond, local.utcOffsetSeconds,
            clock.bootClock()};
}

}  // namespace telomira
