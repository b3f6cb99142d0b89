/*
 * Turns the settings and values of a call into message digits, and a finished dial command into
 * lines the modem can take. composeMessage leaves its two parts in the shared state, where the
 * dialer joins them with the number. The strict form and the split work on plain strings and touch
 * no state; the dialer applies the strict form first, so the split measures the shortened command.
 */
#include "calls/dial_command.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "calls/line.h"
#include "core/setting_values.h"
#include "core/text_values.h"

namespace telomira {
namespace {

constexpr std::string_view dialHead = "ATDT";
constexpr std::string_view hangUpEnding = ";H0";
constexpr std::string_view commandModeEnding = ";";

bool endsWith(const std::string& text, std::string_view ending) {
    // Requiring room for the head as well keeps the subtractions here and in splitDialCommand from
    // wrapping below zero.
    return text.size() >= dialHead.size() + ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool isDialCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || c == '@' || c == 'W' || (c >= 'A' && c <= 'D');
}

// The tone code and a slash once per count (no repetition for a count
// below 1; the count is capped so a damaged value cannot exhaust memory).
std::string repeatedToneCode(const std::string& toneCode, double count) {
    constexpr double most = 10000;
    // The finite test comes first because converting NaN to an integer is undefined. A count of
    // 2.7 gives two repetitions.
    long times = std::isfinite(count) ? static_cast<long>(std::clamp(std::floor(count), 0.0, most)) : 0;
    std::string text;
    for (long i = 0; i < times; ++i) text += toneCode + "/";
    return text;
}

// With --page-caller-id: the caller's number, digits only, after a star
// like the time of call; when the time of call does not follow (its own
// star would end the part) a star closes it. Nothing when no number is known.
std::string callerPart(const State& s) {
    std::string digits;
    for (char c : s.callerId.number)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return {};
    // With the number 5551234 this gives "*5551234*", or "*5551234" when the time of call's
    // leading star closes it, so composeMessage must append the time directly after this part.
    return "*" + digits + (isOn(s.sendTimeOfCall) ? "" : "*");
}

}  // namespace

void composeMessage(Line& line) {
    State& s = line.s;
    // Cleared before the reminder check, so a reminder page never carries the private code of an
    // earlier call.
    s.privateCodePart.clear();
    if (s.reminderToSend > 0) return;
    s.messageDigits.clear();
    if (isOn(s.sendPrivateCode)) s.privateCodePart = s.privateCode;
    if (isOn(s.sendCallNumber)) {
        // Tone code "5" with call number 3 gives ",5/5/5/".
        s.messageDigits += s.callNumberMode == CallNumberMode::toneCode
                               ? "," + repeatedToneCode(s.callNumberToneCode, numericValue(s.callNumberText))
                               : s.callNumberText;
    }
    if (line.options.pageCallerId) s.messageDigits += callerPart(s);
    if (isOn(s.sendTimeOfCall)) s.messageDigits += "*" + s.callTime + "*";
    if (isOn(s.sendPause)) s.messageDigits += ",";
    if (isOn(s.sendRingCount)) {
        s.messageDigits += s.ringCountMode == RingCountMode::toneCode
                               ? repeatedToneCode(s.ringCountToneCode, numericValue(s.totalRingsText))
                               : s.totalRingsText;
    }
    if (isOn(s.terminateWithHash)) s.messageDigits += "#";
}

std::string strictDialCommand(const std::string& command) {
    if (command.compare(0, dialHead.size(), dialHead) != 0) return command;
    const std::size_t semicolon = command.find(';', dialHead.size());
    const std::size_t end = semicolon == std::string::npos ? command.size() : semicolon;
    std::string strict(dialHead);
    for (std::size_t i = dialHead.size(); i < end; ++i) {
        // The cast to unsigned char matters: toupper is undefined for a negative char.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(command[i])));
        if (isDialCharacter(c)) strict += c;
    }
    if (semicolon != std::string::npos) strict += commandModeEnding;
    return strict;
}

std::vector<std::string> splitDialCommand(const std::string& command, long limit) {
    const std::string_view ending = endsWith(command, hangUpEnding)        ? hangUpEnding
                                    : endsWith(command, commandModeEnding) ? commandModeEnding
                                                                           : std::string_view();
    // "ATDT", one dial character and ";" (or the command's own ending).
    const std::size_t smallest = dialHead.size() + 1 + std::max<std::size_t>(1, ending.size());
    // A limit of zero or less counts as 0 and is raised to 8 for a command ending in ";H0",
    // otherwise to 6.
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
    // The 2 covers the comma itself and the added ";": a comma at index 7 makes a piece of 4 + 7 +
    // 2 = 13 characters.
    if (comma != std::string::npos && head.size() + comma + 2 <= room) {
        takePiece(comma + 1);
    } else {
        // Stopping one short of the rest leaves a character for the last piece. The rest holds at
        // least two here, since the command exceeded the smallest room.
        takePiece(std::min(room - head.size() - 1, rest.size() - 1));
    }
    // The last piece must also fit its own ending. With room 12 and ";H0" it holds 5 characters
    // where the others hold 7, so a rest of 6 is split into 5 and 1.
    while (rest.size() > room - head.size() - ending.size()) {
        takePiece(std::min(room - head.size() - 1, rest.size() - 1));
    }
    pieces.push_back(head + rest + std::string(ending));
    return pieces;
}

}  // namespace telomira
