#include "modem/init_string.h"

#include "core/program.h"
#include "core/status.h"
#include "core/text_values.h"
#include "modem/modem_commands.h"

namespace telomira {
namespace {

// A modem answers an AT line within a second; the limit leaves room for an
// echo, a ring arriving meanwhile and a slow reset in the custom text.
constexpr std::int64_t initReplyLimitMs = 10'000;

std::string speakerPart(Long speakerLevel) {
    if (speakerLevel == 5) return "M0";
    if (speakerLevel >= 6 && speakerLevel <= 8) return "M1L" + std::to_string(speakerLevel - 5);
    return "";
}

}  // namespace

std::string buildModemInitString(const State& s) {
    std::string line = "ATV0E0" + s.callProgressCode + speakerPart(s.speakerLevel);
    line += "S7=" + s.hangUpSeconds + "S11=" + s.dialSpeed + s.customModemInit;
    // No blank after "=": a strict modem would leave the register unchanged.
    if (s.sendPause == 2) line += "S8=" + std::to_string(s.pauseSeconds);
    return line;
}

void initialiseModem(Program& p) {
    State& s = p.s;
    s.modemInitString = buildModemInitString(s);
    s.modemCommand = s.modemInitString;
    writeModemLine(p, s.modemInitString);
    const std::int64_t deadline = p.nowMs() + initReplyLimitMs;
    // The echo and any other items are passed over until "0"; ERROR ends the
    // wait too, so a line the modem refuses is reported instead of waited on.
    do {
        readModemReplyBefore(p, deadline);
    } while (s.modemLine != "0" && s.modemLine != "4");
    if (s.modemLine == "4") addStatusNotice(p, "    Modem rejected the set-up line - check the Custom commands");
}

}  // namespace telomira
