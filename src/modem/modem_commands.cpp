#include "modem/modem_commands.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/caller_id.h"
#include "core/program.h"
#include "core/text_values.h"

namespace telomira {
namespace {

constexpr std::int64_t pauseMs = 2000;
constexpr std::int64_t ringWindowMs = 8000;
// The silence a modem needs before and after "+++" to take it as an escape.
constexpr std::int64_t escapeGuardMs = 1000;
// A modem that was in a connection answers the escape once its guard time
// has passed; one that was not says nothing.
constexpr std::int64_t escapeAnswerMs = 2000;
constexpr std::int64_t hangUpAnswerMs = 5000;
// How long after the answer to a hang-up more results of it may come.
constexpr std::int64_t hangUpSettleMs = 300;

// Runs one channel operation; a failure of the device becomes a ModemFailure
// so that the monitoring loop knows the modem itself is gone.
template <class Operation>
auto onChannel(Operation operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const ModemFailure&) {
        throw;
    } catch (const PlatformError& e) {
        throw ModemFailure(e.what(), e.errorNumber());
    }
}

// One item, complete or (after a quiet second) partial, or nothing by the
// deadline.
std::optional<std::string> readItemBefore(Program& p, std::int64_t deadlineMs) {
    for (;;) {
        if (auto item = onChannel([&] { return p.serial.takeItem(false); })) return item;
        std::int64_t wakeAt = deadlineMs;
        if (onChannel([&] { return p.serial.serialInputWaiting(); })) {
            const std::int64_t quietEnd = p.serial.lastReceiveMs() + partialItemQuietMs;
            if (p.nowMs() >= quietEnd) return onChannel([&] { return p.serial.takeItem(true); });
            wakeAt = std::min(wakeAt, quietEnd);
        }
        if (p.nowMs() >= deadlineMs) return std::nullopt;
        p.waitStep(wakeAt);
    }
}

std::string itemBefore(Program& p, std::int64_t deadlineMs) {
    if (auto item = readItemBefore(p, deadlineMs)) return *item;
    throw ModemFailure("the modem did not answer", ETIMEDOUT);
}

// The rest of the line after an item that ended at a comma, or what has
// arrived of it once the line has been quiet for partialItemQuietMs.
std::string restOfLine(Program& p) {
    for (;;) {
        if (auto rest = onChannel([&] { return p.serial.takeRestOfLine(false); })) return *rest;
        const std::int64_t quietEnd = p.serial.lastReceiveMs() + partialItemQuietMs;
        if (p.nowMs() >= quietEnd) return *onChannel([&] { return p.serial.takeRestOfLine(true); });
        p.waitStep(quietEnd);
    }
}

// A caller-ID line read while rings are counted belongs to the call,
// whatever its value holds: what it says is kept in callerId. A value
// holding commas (a NAME such as "SMITH, JOHN") arrives as several items,
// so the rest of its line is read in one piece. False for anything else
// (left in modemLine).
bool takeCallerIdLine(Program& p) {
    State& s = p.s;
    if (!isCallerIdLine(s.modemLine)) return false;
    if (p.serial.lastItemEnd() == SerialChannel::ItemEnd::comma) s.modemLine += "," + restOfLine(p);
    return addCallerIdLine(s.callerId, s.modemLine);
}

// Codes 0-19 go (line feed, carriage return, bell ...); 20 and up stay.
std::string withoutControlCodes(const std::string& raw) {
    std::string line;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 20) line += c;
    return line;
}

// modemRawLine as read, modemLine filtered.
void keepReply(Program& p, std::string raw) {
    p.s.modemRawLine = std::move(raw);
    p.s.modemLine = withoutControlCodes(p.s.modemRawLine);
}

}  // namespace

std::int64_t replyTimeLimitMs(const State& s) {
    const double carrierWait = std::clamp(numericValue(s.hangUpSeconds), 0.0, 255.0);
    const auto pauses = std::count(s.modemCommand.begin(), s.modemCommand.end(), ',');
    return static_cast<std::int64_t>((60.0 + 2.0 * carrierWait + 10.0 * static_cast<double>(pauses)) * 1000.0);
}

void buildComOpenString(Program& p) {
    State& s = p.s;
    s.comOpenString = s.comPort + s.baudRate + "," + s.parity + "," + s.dataBits + "," + s.stopBits;
}

void openModemChannel(Program& p) {
    onChannel([&] { p.serial.openSerial(p.s.comOpenString); });
}

void writeModemBytes(Program& p, const std::string& bytes) {
    onChannel([&] { p.serial.serialWrite(bytes); });
}

void writeModemLine(Program& p, const std::string& line) {
    // A line written while replies to the last one still come would get
    // them as its own; they are read out while the line is still unsent.
    drainModemInput(p);
    writeModemBytes(p, line + "\r");
}

void sendModemCommand(Program& p, const std::string& command) {
    std::string line = command;  // the caller may pass modemCommand itself
    p.s.modemCommand = line;
    writeModemLine(p, line);
    readModemReply(p);
}

void readModemReplyBefore(Program& p, std::int64_t deadlineMs) { keepReply(p, itemBefore(p, deadlineMs)); }

bool readModemReplyIfAny(Program& p, std::int64_t deadlineMs) {
    std::optional<std::string> item = readItemBefore(p, deadlineMs);
    if (item) keepReply(p, std::move(*item));
    return item.has_value();
}

void readModemReply(Program& p) { readModemReplyBefore(p, p.nowMs() + replyTimeLimitMs(p.s)); }

void readReplyUntil(Program& p, bool (*isReply)(const std::string&), std::int64_t deadlineMs) {
    while (!isReply(p.s.modemLine)) readModemReplyBefore(p, deadlineMs);
    discardFollowingItems(p);
}

void discardFollowingItems(Program& p, std::int64_t quietMs) {
    State& s = p.s;
    const std::string raw = s.modemRawLine, line = s.modemLine;
    // Bytes the device holds already count as arrived.
    p.serial.pump(p.nowMs());
    while (readModemReplyIfAny(p, p.nowMs() + quietMs)) p.serial.pump(p.nowMs());
    s.modemRawLine = raw;
    s.modemLine = line;
}

bool isResultCode(const std::string& line) {
    return !line.empty() && line.size() <= 3 && line.find_first_not_of("0123456789") == std::string::npos;
}

std::string shownReply(const std::string& reply) {
    constexpr std::size_t longestShown = 20;
    std::string shown;
    for (char c : reply.substr(0, longestShown)) shown += c >= ' ' && c <= '~' ? c : '?';
    return shown;
}

std::string readRawItem(Program& p) { return itemBefore(p, p.nowMs() + replyTimeLimitMs(p.s)); }

bool modemInputWaiting(Program& p) {
    return onChannel([&] { return p.serial.serialInputWaiting(); });
}

void drainModemInput(Program& p) {
    const std::int64_t until = p.nowMs() + drainLimitMs;
    p.serial.pump(p.nowMs());  // what the device holds already is waiting too
    while (modemInputWaiting(p) && p.nowMs() < until) readModemReply(p);
}

void modemPause(Program& p) {
    p.s.deadline = p.nowMs() + pauseMs;
    p.waitUntil(p.s.deadline);
}

void hangUpModem(Program& p) {
    sendModemCommand(p, "ATH");
    modemPause(p);
    drainModemInput(p);
}

void leaveDataConnection(Program& p) {
    p.waitUntil(p.nowMs() + escapeGuardMs);
    writeModemBytes(p, "+++");
    const std::int64_t escapedMs = p.nowMs();
    p.waitUntil(escapedMs + escapeGuardMs);
    if (!modemInputWaiting(p)) readModemReplyIfAny(p, escapedMs + escapeAnswerMs);
    writeModemLine(p, "ATH");
    const std::int64_t limitMs = p.nowMs() + hangUpAnswerMs;
    bool answered = false;
    while (!answered && readModemReplyIfAny(p, limitMs)) answered = isResultCode(p.s.modemLine);
    // NO CARRIER of the call may come with OK of the ATH a moment later.
    if (answered) discardFollowingItems(p, hangUpSettleMs);
}

void countRings(Program& p) {
    State& s = p.s;
    s.ringCount = 0;
    s.callerId = {};
    p.armed = ErrorWindow::modemOffline;
    s.pickUpDeadline = p.nowMs() + ringWindowMs;
    // The window is measured between the times the items came, not when
    // they are read: rings that waited behind an open menu are still this
    // call's, and one that came after the window closed is the next call's.
    for (;;) {
        const std::optional<std::int64_t> came = modemInputWaiting(p) ? p.serial.nextItemArrivalMs() : std::nullopt;
        if (!came) {
            if (p.nowMs() >= s.pickUpDeadline) return;
            p.waitStep(s.pickUpDeadline);
            continue;
        }
        if (*came >= s.pickUpDeadline) return;
        s.modemLine = readRawItem(p);
        if (numericValue(s.modemLine) == 2) {
            ++s.ringCount;
            s.pickUpDeadline = *came + ringWindowMs;  // the window restarts with every ring
        } else if (!takeCallerIdLine(p)) {
            throw PlatformError("unexpected modem reply while counting rings", EIO);
        }
    }
}

std::int64_t waitingItemArrivalMs(Program& p) { return p.serial.nextItemArrivalMs().value_or(p.nowMs()); }

}  // namespace telomira
