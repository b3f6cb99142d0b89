// The modem's side of the start-up check and of the off-line recovery. What
// the user sees when the check fails (the not-responding dialog) and the
// modem-error handling are decided above, in ui/ and app/.
#pragma once

#include <string_view>

namespace telomira {

class Modem;
class ModemReports;

// One round of the start-up check: the channel (re)opened with
// comOpenString, "ATV0", the pause, then the items already received until
// one is "0". True when the modem answered "0"; a channel that cannot be
// opened or fails, and a modem that may still be in a call and does not
// confirm its hang-up, throw ModemFailure.
bool modemAnswersCheck(Modem& m);
// One report per episode on the status line and in the log, the pause, and
// on an open channel the escape and ATH that end a data connection the
// modem may still be in; the caller then resumes at the monitoring loop
// entry. A non-empty cause (a lost device, a modem that stopped answering)
// is added to the report as a line of its own. A broken channel is closed
// so that the loop entry reopens it. The report, and the notice of a
// hang-up the modem did not confirm, go to `reports`.
void handleModemOffline(Modem& m, ModemReports& reports, std::string_view cause = {});

}  // namespace telomira
