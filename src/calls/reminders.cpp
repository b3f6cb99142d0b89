#include "calls/reminders.h"

#include <string>

#include "calls/line.h"
#include "core/setting_values.h"
#include "core/status.h"

namespace telomira {
namespace {

// Replaces the "Waiting" of the entry with the page's label.
void markPageDue(Line& line, Long which) {
    line.s.reminderToSend = which;
    cutStatus(line.s, 7);
    appendStatus(line.s, line.s.reminderLabel + std::string(29, ' '));
}

}  // namespace

void checkReminders(Line& line) {
    State& s = line.s;
    if (!isOn(s.reminderEnabled) || isOn(s.rotationMode)) return;
    // All five are examined: of several due in the same minute the last wins.
    for (Long i = 1; i <= 5; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (isOn(s.reminderSelected[k]) && s.reminderTimes[k] == s.clockText) markPageDue(line, i);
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
