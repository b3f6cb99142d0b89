#include "modem/init_string.h"

#include "core/setting_values.h"
#include "core/text_values.h"
#include "modem/modem.h"
#include "modem/modem_commands.h"
#include "modem/modem_reports.h"

namespace telomira {
namespace {

// A modem answers an AT line within a second; the limit leaves room for an
// echo, a ring arriving meanwhile and a slow reset in the custom text.
constexpr std::int64_t initReplyLimitMs = 10'000;

std::string speakerPart(Long speakerLevel) {
    if (speakerLevel == SpeakerLevel::off) return "M0";
    if (speakerLevel >= SpeakerLevel::low && speakerLevel <= SpeakerLevel::high)
        return "M1L" + std::to_string(speakerLevel - SpeakerLevel::off);
    return "";
}

}  // namespace

void Modem::sendSetUpLine(ModemReports& reports, const std::string& line) {
    State& s = s_;
    s.modemCommand = line;
    writeModemLine(line);
    s.modemLine.clear();
    readReplyUntil(isCommandAnswer, nowMs() + initReplyLimitMs);
    if (s.modemLine != "0")
        reports.notice("Modem rejected the set-up line: it answered \"" + shownReply(s.modemLine) + "\" to " + line +
                       ", not \"0\"");
}

std::vector<std::string> buildModemInitLines(const State& s) {
    std::vector<std::string> lines{"ATV0E0" + s.callProgressCode + speakerPart(s.speakerLevel) +
                                   "S7=" + s.hangUpSeconds + "S11=" + s.dialSpeed};
    // A custom text of blanks alone holds no command.
    const bool custom = s.customModemInit.find_first_not_of(' ') != std::string::npos;
    // No blank after "=": a strict modem would leave the register unchanged.
    const std::string pause = isOn(s.sendPause) ? "S8=" + std::to_string(s.pauseSeconds) : "";
    // One ";" between the parts, also after a custom text that ends in one.
    const bool endsInSemicolon = custom && s.customModemInit[s.customModemInit.find_last_not_of(' ')] == ';';
    const std::string join = custom && !pause.empty() && !endsInSemicolon ? ";" : "";
    if (custom || !pause.empty()) lines.push_back("AT" + (custom ? s.customModemInit : "") + join + pause);
    return lines;
}

void Modem::initialiseModem(ModemReports& reports) {
    setUpDue_ = false;
    const std::vector<std::string> lines = buildModemInitLines(s_);
    s_.modemInitString = lines.front();
    for (const std::string& line : lines) sendSetUpLine(reports, line);
}

}  // namespace telomira
