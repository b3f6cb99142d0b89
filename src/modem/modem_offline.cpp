// The off-line recovery: the modem sent something other than RING while
// rings were counted, failed during a call cycle, or the device went away.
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
}

}  // namespace telomira
