// One round of the start-up modem check.
#include <cerrno>
#include <optional>
#include <string>

#include "modem/modem.h"
#include "modem/modem_commands.h"

namespace telomira {

bool Modem::modemAnswersCheck() {
    // A channel left open (the modem settings editor reopens it after a
    // save) is closed first, so the check runs on the new settings instead
    // of failing on the open channel.
    serial_.closeSerial();
    openModemChannel();
    // A modem that may still be in a call is sent nothing until it hangs up.
    if (line_ == ModemLine::mayBeOnline && !leaveDataConnection())
        throw ModemFailure("the modem did not confirm that it hung up", EBUSY);
    writeModemLine("ATV0");
    modemPause();
    s_.modemLine.clear();
    const std::int64_t until = nowMs() + drainLimitMs;
    // Only what has arrived is examined; a call ringing meanwhile is kept.
    while (s_.modemLine != "0" && nowMs() < until) {
        std::optional<std::string> item = replyItemBefore(nowMs() + replyTimeLimitMs(s_), true);
        if (!item) break;
        s_.modemLine = *item;
    }
    return s_.modemLine == "0";
}

}  // namespace telomira
