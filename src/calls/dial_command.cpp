#include "calls/dial_command.h"

#include <algorithm>
#include <cmath>

#include "core/program.h"
#include "core/text_values.h"

namespace telomira {
namespace {

constexpr std::string_view dialHead = "ATDT";
constexpr std::string_view hangUpEnding = ";H0";

// The tone code and a slash once per count (no repetition for a count
// below 1; the count is capped so a damaged value cannot exhaust memory).
std::string repeatedToneCode(const std::string& toneCode, double count) {
    constexpr double most = 10000;
    long times = std::isfinite(count) ? static_cast<long>(std::clamp(std::floor(count), 0.0, most)) : 0;
    std::string text;
    for (long i = 0; i < times; ++i) text += toneCode + "/";
    return text;
}

}  // namespace

void composeMessage(Program& p) {
    State& s = p.s;
    s.privateCodePart.clear();
    if (s.reminderToSend > 0) return;
    s.messageDigits.clear();
    if (s.sendPrivateCode == 2) s.privateCodePart = s.privateCode;
    if (s.sendCallNumber == 2) {
        s.messageDigits += s.callNumberMode == 7
                               ? "," + repeatedToneCode(s.callNumberToneCode, numericValue(s.callNumberText))
                               : s.callNumberText;
    }
    if (s.sendTimeOfCall == 2) s.messageDigits += "*" + s.callTime + "*";
    if (s.sendPause == 2) s.messageDigits += ",";
    if (s.sendRingCount == 2) {
        s.messageDigits += s.ringCountMode == 12 ? repeatedToneCode(s.ringCountToneCode, numericValue(s.totalRingsText))
                                                 : s.totalRingsText;
    }
    if (s.terminateWithHash == 2) s.messageDigits += "#";
}

std::vector<std::string> splitDialCommand(const std::string& command, long limit) {
    const bool hangsUp = command.size() >= dialHead.size() + hangUpEnding.size() &&
                         command.compare(command.size() - hangUpEnding.size(), hangUpEnding.size(), hangUpEnding) == 0;
    const std::string_view ending = hangsUp ? hangUpEnding : std::string_view();
    // "ATDT", one dial character and ";" (or the command's own ending).
    const std::size_t smallest = dialHead.size() + 1 + std::max<std::size_t>(1, ending.size());
    const std::size_t room = std::max(limit > 0 ? static_cast<std::size_t>(limit) : 0, smallest);
    if (command.size() <= room || command.compare(0, dialHead.size(), dialHead) != 0) return {command};

    std::string rest = command.substr(dialHead.size(), command.size() - dialHead.size() - ending.size());
    const std::string head(dialHead);
    std::vector<std::string> pieces;
    auto takePiece = [&](std::size_t length) {
        pieces.push_back(head + rest.substr(0, length) + ";");
        rest.erase(0, length);
    };
    const std::size_t comma = rest.find(',');
    if (comma != std::string::npos && head.size() + comma + 2 <= room) {
        takePiece(comma + 1);
    } else {
        takePiece(std::min(room - head.size() - 1, rest.size() - 1));
    }
    while (rest.size() > room - head.size() - ending.size()) {
        takePiece(std::min(room - head.size() - 1, rest.size() - 1));
    }
    pieces.push_back(head + rest + std::string(ending));
    return pieces;
}

}  // namespace telomira
