// The off-line recovery: the modem sent something other than RING while
// rings were counted, failed during a call cycle, or the device went away.
// A modem that stopped answering may still be in a data connection, where
// every line it is sent goes to the far end as data: the recovery brings it
// back to command mode and hangs up before the loop entry sends the
// initialisation line, which waits until the hang-up is confirmed.
#include <utility>

#include "modem/modem.h"
#include "modem/modem_reports.h"

namespace telomira {

void Modem::handleModemOffline(ModemReports& reports, std::string_view cause) {
    if (s_.modemOffline == 0) reports.offLine(cause);
    s_.modemOffline = 1;
    // A device that failed is closed here and reopened by the loop entry;
    // while it stays away every try costs the pause, never a busy loop.
    if (!serial_.isOpen()) serial_.closeSerial();
    modemPause();
    if (serial_.isOpen() && !leaveDataConnection() && !std::exchange(unconfirmedShown_, true))
        reports.notice(
            "The modem did not confirm that it hung up: it is sent nothing but the escape and ATH until it "
            "does");
}

}  // namespace telomira
