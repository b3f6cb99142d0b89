// The off-line recovery: the modem sent something other than RING while
// rings were counted, failed during a call cycle, or the device went away.
// A modem that stopped answering may still be in a data connection, where
// every line it is sent goes to the far end as data: the recovery brings it
// back to command mode and hangs up before the loop entry sends the
// initialisation line.
#include <string>

#include "core/program.h"
#include "core/status.h"
#include "core/text_values.h"
#include "modem/modem_commands.h"
#include "modem/modem_recovery.h"
#include "store/call_log.h"

namespace telomira {
namespace {

constexpr std::size_t rowWidth = 80;
// The silence a modem needs before and after "+++" to take it as an escape.
constexpr std::int64_t escapeGuardMs = 1000;
// A modem that was in a connection answers the escape once its guard time
// has passed; one that was not says nothing.
constexpr std::int64_t escapeAnswerMs = 2000;
constexpr std::int64_t hangUpAnswerMs = 5000;

bool isFinalReply(const std::string& line) { return line == "0" || numericValue(line) >= 1; }

// Silence, "+++", silence, "ATH", and what comes back within a time limit.
// A modem in command mode takes "+++ATH" as ATH; one that answers nothing
// is left to the initialisation line.
void leaveDataConnection(Program& p) {
    p.waitUntil(p.nowMs() + escapeGuardMs);
    writeModemBytes(p, "+++");
    const std::int64_t escapedMs = p.nowMs();
    p.waitUntil(escapedMs + escapeGuardMs);
    if (!modemInputWaiting(p)) readModemReplyIfAny(p, escapedMs + escapeAnswerMs);
    drainModemInput(p);
    writeModemLine(p, "ATH");
    const std::int64_t limitMs = p.nowMs() + hangUpAnswerMs;
    bool answered = false;
    while (!answered && readModemReplyIfAny(p, limitMs)) answered = isFinalReply(p.s.modemLine);
}

void reportOffline(Program& p, std::string_view cause) {
    State& s = p.s;
    appendStatus(p, "    Modem off line??? - Reinitializing" + s.lineBreak);
    if (!cause.empty()) {
        std::string notice = "    " + std::string(cause);
        addStatusNotice(p, notice.substr(0, rowWidth));
    }
    showStatus(p);
    appendLogRecord(p, callLogPrefix(p, s.callCount, s.callTime, printForm(s.ringCount)),
                    "Modem off Line ??? - Reinitializing");
}

}  // namespace

void handleModemOffline(Program& p, std::string_view cause) {
    State& s = p.s;
    if (s.modemOffline == 0) reportOffline(p, cause);
    s.modemOffline = 1;
    // A device that failed is closed here and reopened by the loop entry;
    // while it stays away every try costs the pause, never a busy loop.
    if (!p.serial.isOpen()) p.serial.closeSerial();
    modemPause(p);
    if (p.serial.isOpen()) leaveDataConnection(p);
}

}  // namespace telomira
