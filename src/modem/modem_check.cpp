// One round of the start-up modem check.
#include <cerrno>

#include "modem/modem_commands.h"
#include "modem/modem_hang_up.h"
#include "modem/modem_recovery.h"

namespace telomira {

bool modemAnswersCheck(Modem& m) {
    // A channel left open (the modem settings editor reopens it after a
    // save) is closed first, so the check runs on the new settings instead
    // of failing on the open channel.
    m.serial.closeSerial();
    openModemChannel(m);
    // A modem that may still be in a call is sent nothing until it hangs up.
    if (m.line == ModemLine::mayBeOnline && !leaveDataConnection(m))
        throw ModemFailure("the modem did not confirm that it hung up", EBUSY);
    writeModemLine(m, "ATV0");
    modemPause(m);
    m.s.modemLine.clear();
    const std::int64_t until = m.nowMs() + drainLimitMs;
    while (m.s.modemLine != "0" && modemInputWaiting(m) && m.nowMs() < until) m.s.modemLine = readRawItem(m);
    return m.s.modemLine == "0";
}

}  // namespace telomira
