// Placeholders until this area is built; the area's owner deletes this file.
#include <stdexcept>
#include "calls/call_cycle.h"
#include "calls/reminders.h"

namespace telomira {
void startCall(Program&) { throw std::logic_error("unbuilt: startCall"); }
void sendReminder(Program&) { throw std::logic_error("unbuilt: sendReminder"); }
void checkReminders(Program&) { throw std::logic_error("unbuilt: checkReminders"); }
void checkPowerFailure(Program&) { throw std::logic_error("unbuilt: checkPowerFailure"); }
}  // namespace telomira
