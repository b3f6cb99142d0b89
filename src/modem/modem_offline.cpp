// The off-line recovery: the modem sent something other than RING while
// rings were counted, failed during a call cycle, or the device went away.
// A modem that stopped answering may still be in a data connection, where
// every line it is sent goes to the far end as data: the recovery brings it
// back to command mode and hangs up before the loop entry sends the
// initialisation line, which waits until the hang-up is confirmed.
#include <algorithm>
#include <string>
#include <utility>

#include "core/events.h"
#include "core/program.h"
#include "core/status.h"
#include "core/text_values.h"
#include "modem/modem_commands.h"
#include "modem/modem_hang_up.h"
#include "modem/modem_recovery.h"
#include "store/call_log.h"

namespace telomira {
namespace {

constexpr std::size_t rowWidth = 80;
// The state texts that end a call's entry ("Dialing...", "Waiting to Dial").
constexpr std::size_t stateTextWidth = 25;
constexpr std::string_view offlineText = "    Modem off line??? - Reinitializing";

// The entry keeps within its row: a state text that leaves no room for the
// off-line text gives way to it.
void makeRoomForOfflineText(Program& p) {
    const State& s = p.s;
    const std::size_t length = s.statusLine.size() - currentEntryStart(s);
    if (length + offlineText.size() <= rowWidth) return;
    cutStatus(p.s, std::min(length, std::max(stateTextWidth, length + offlineText.size() - rowWidth)));
}

void reportOffline(Program& p, std::string_view cause) {
    State& s = p.s;
    makeRoomForOfflineText(p);
    appendStatus(p.s, std::string(offlineText) + s.lineBreak);
    // The cause in as many rows as it takes: a long device path must not
    // push it off the row.
    if (!cause.empty()) addIndentedNotice(p.s, cause);
    appendLogRecord(p, callLogPrefix(p, s.callCount, s.callTime, printForm(s.ringCount)),
                    "Modem off Line ??? - Reinitializing");
    emitEvent(p, plainEvent(EventName::modemOffline, std::string(cause)));
}

}  // namespace

void handleModemOffline(Modem& m, Program& p, std::string_view cause) {
    if (m.s.modemOffline == 0) reportOffline(p, cause);
    m.s.modemOffline = 1;
    // A device that failed is closed here and reopened by the loop entry;
    // while it stays away every try costs the pause, never a busy loop.
    if (!m.serial.isOpen()) m.serial.closeSerial();
    modemPause(m);
    if (m.serial.isOpen() && !leaveDataConnection(m) && !std::exchange(m.unconfirmedShown, true))
        addIndentedNotice(p.s, "The modem did not confirm that it hung up: it is sent nothing but the escape and ATH "
                             "until it does");
}

}  // namespace telomira
