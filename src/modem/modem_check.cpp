// One round of the start-up modem check.
#include "core/program.h"
#include "modem/modem_commands.h"
#include "modem/modem_recovery.h"

namespace telomira {

bool modemAnswersCheck(Program& p) {
    // A channel left open (the modem settings editor reopens it after a
    // save) is closed first, so the check runs on the new settings instead
    // of failing on the open channel.
    p.serial.closeSerial();
    openModemChannel(p);
    writeModemLine(p, "ATV0");
    modemPause(p);
    p.s.modemLine.clear();
    const std::int64_t until = p.nowMs() + drainLimitMs;
    while (p.s.modemLine != "0" && modemInputWaiting(p) && p.nowMs() < until) p.s.modemLine = readRawItem(p);
    return p.s.modemLine == "0";
}

}  // namespace telomira
