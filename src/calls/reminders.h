// Reminder pages at set times and the page after a power failure.
#pragma once

namespace telomira {

class Program;

// Run by the monitoring wait when the shown minute changes.
void checkReminders(Program& p);
// Run by the monitoring wait on every pass; acts once per run.
void checkPowerFailure(Program& p);

}  // namespace telomira
