#include "core/clock_texts.h"

#include <cstdio>

namespace telomira {

std::string dateText(const Clock& clock) {
    const LocalTime t = clock.localTime();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
    return text;
}

std::string timeText(const Clock& clock) {
    const LocalTime t = clock.localTime();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

std::string systemTime5(const Clock& clock) { return timeText(clock).substr(0, 5); }

std::string systemTime5At(const Clock& clock, std::int64_t monotonicMs) {
    constexpr std::int64_t msPerMinute = 60'000, minutesPerDay = 24 * 60;
    const LocalTime t = clock.localTime();
    const std::int64_t nowOfDayMs = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    const std::int64_t ofDayMs = nowOfDayMs - (clock.monotonicMs() - monotonicMs);  // below 0: yesterday
    const std::int64_t minute = (ofDayMs >= 0 ? ofDayMs : ofDayMs - (msPerMinute - 1)) / msPerMinute;
    const std::int64_t shown = (minute % minutesPerDay + minutesPerDay) % minutesPerDay;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(shown / 60), static_cast<int>(shown % 60));
    return text;
}

double secondsSinceMidnight(const Clock& clock) {
    const LocalTime t = clock.localTime();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

}  // namespace telomira
