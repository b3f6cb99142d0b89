// Reminder pages at set times and the page after a power failure.
#pragma once

namespace telomira {

class Line;

// Run by the monitoring wait on every pass: marks the reminder due whose
// minute the wall clock passed since the last look, those that passed
// during a call cycle or behind a menu included, and those a step of the
// wall clock of less than an hour skipped; one at a time, each once.
void checkReminders(Line& line);
// Run by the monitoring wait on every pass; acts once per run. After a
// clean exit it clears the mark and returns true: the settings must be
// saved, so that a power failure from now on is noticed at the next start.
// Without the mark it sends the power-failure page, unless there is no
// earlier run to go by (noExitRecord: the settings file was just created;
// one that exists but could not be read counts as an unclean end).
[[nodiscard]] bool checkPowerFailure(Line& line);

}  // namespace telomira
