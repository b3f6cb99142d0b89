#include "calls/reminders.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "calls/line.h"
#include "core/normalize_time.h"
#include "core/setting_values.h"
#include "core/status.h"
#include "core/wall_time.h"

namespace telomira {
namespace {

constexpr std::int64_t minuteMs = 60'000;
constexpr std::int64_t minutesPerDay = 24 * 60;
// A step of the wall clock this large leaves out the minutes it skipped:
// no storm of reminders after the clock was set right by months.
constexpr std::int64_t largeStepMs = 3600'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : (a - b + 1) / b; }

// Replaces the "Waiting" of the entry with the page's label.
void markPageDue(Line& line, Long which) {
    line.s.reminderToSend = which;
    cutStatus(line.s, 7);
    appendStatus(line.s, line.s.reminderLabel + std::string(29, ' '));
}

// A local minute since 1970 as the reminder times hold it (" 1:05 PM").
std::string reminderTimeText(std::int64_t minute) {
    const std::int64_t ofDay = minute - floorDiv(minute, minutesPerDay) * minutesPerDay;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ofDay / 60), static_cast<int>(ofDay % 60));
    std::string time = text;
    normalizeTime(time);
    return time;
}

// The minutes since the last look that are still to be looked at, the
// last of them first: after the minute just looked at, all that the wall
// clock passed, with those a step of less than an hour skipped; after a
// larger step forward or back, only those the time since the last look
// reaches back to. The first look of a run starts with the next minute,
// as the one the run started in may have had its reminder.
std::pair<std::int64_t, std::int64_t> minutesToLookAt(State& s, const Clock& clock) {
    const LocalTime now = clock.localTime();
    const std::int64_t wallMs = (epochSecondsOf(now) + now.utcOffsetSeconds) * 1000 + now.millisecond;
    const std::int64_t monotonicMs = clock.monotonicMs();
    const std::int64_t minute = floorDiv(wallMs, minuteMs);
    const std::int64_t passedMs = monotonicMs - s.reminderLookMonotonicMs;
    const std::int64_t stepMs = wallMs - s.reminderLookWallMs - passedMs;
    if (!s.reminderLookedMinute)
        s.reminderLookedMinute = minute;
    else if (stepMs >= largeStepMs || stepMs <= -largeStepMs)
        s.reminderLookedMinute = floorDiv(wallMs - passedMs, minuteMs) - 1;
    s.reminderLookWallMs = wallMs;
    s.reminderLookMonotonicMs = monotonicMs;
    // Never more than a day of them: a reminder goes out once a day.
    return {std::max(*s.reminderLookedMinute + 1, minute - minutesPerDay + 1), minute};
}

}  // namespace

void checkReminders(Line& line) {
    State& s = line.s;
    const auto [first, last] = minutesToLookAt(s, line.clock);
    if (!isOn(s.reminderEnabled) || isOn(s.rotationMode)) {
        s.reminderLookedMinute = std::max(*s.reminderLookedMinute, last);
        return;
    }
    // One page at a time: the minutes after the first with a reminder due
    // are looked at once it has gone out.
    if (s.reminderToSend != 0) return;
    for (std::int64_t minute = first; minute <= last; ++minute) {
        s.reminderLookedMinute = minute;
        const std::string time = reminderTimeText(minute);
        // All five are examined: of several due in the same minute the last
        // wins. None goes out twice for the same minute of the wall clock
        // (one it shows again after it was set back).
        for (Long i = 1; i <= 5; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (!isOn(s.reminderSelected[k]) || s.reminderTimes[k] != time || s.reminderSentMinute[k] == minute)
                continue;
            s.reminderSentMinute[k] = minute;
            markPageDue(line, i);
        }
        if (s.reminderToSend != 0) return;
    }
}

bool checkPowerFailure(Line& line) {
    State& s = line.s;
    if (s.powerFailChecked != 0 || !isOn(s.powerFailEnabled())) return false;
    s.powerFailChecked = 1;
    if (s.cleanExitFlag != 0) {
        s.cleanExitFlag = 0;
        return true;
    }
    // On a first start the 0 is the default, not the mark of a run that
    // was cut off.
    if (s.noExitRecord) return false;
    s.reminderLabel = "Pwr Fail";
    markPageDue(line, 6);
    return false;
}

}  // namespace telomira
