#include "modem/modem_commands.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/caller_id.h"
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
std::optional<std::string> readItemBefore(Modem& m, std::int64_t deadlineMs) {
    for (;;) {
        if (auto item = onChannel([&] { return m.serial.takeItem(false); })) return item;
        std::int64_t wakeAt = deadlineMs;
        if (onChannel([&] { return m.serial.serialInputWaiting(); })) {
            const std::int64_t quietEnd = m.serial.lastReceiveMs() + partialItemQuietMs;
            if (m.nowMs() >= quietEnd) return onChannel([&] { return m.serial.takeItem(true); });
            wakeAt = std::min(wakeAt, quietEnd);
        }
        if (m.nowMs() >= deadlineMs) return std::nullopt;
        m.waits.waitStep(wakeAt);
    }
}

std::string itemBefore(Modem& m, std::int64_t deadlineMs) {
    if (auto item = readItemBefore(m, deadlineMs)) return *item;
    throw ModemFailure("the modem did not answer", ETIMEDOUT);
}

// The rest of the line after an item that ended at a comma, or what has
// arrived of it once the line has been quiet for partialItemQuietMs.
std::string restOfLine(Modem& m) {
    for (;;) {
        if (auto rest = onChannel([&] { return m.serial.takeRestOfLine(false); })) return *rest;
        const std::int64_t quietEnd = m.serial.lastReceiveMs() + partialItemQuietMs;
        if (m.nowMs() >= quietEnd) return *onChannel([&] { return m.serial.takeRestOfLine(true); });
        m.waits.waitStep(quietEnd);
    }
}

// A caller-ID line read while rings are counted belongs to the call,
// whatever its value holds: what it says is kept in callerId. A value
// holding commas (a NAME such as "SMITH, JOHN") arrives as several items,
// so the rest of its line is read in one piece. False for anything else
// (left in modemLine).
bool takeCallerIdLine(Modem& m) {
    State& s = m.s;
    if (!isCallerIdLine(s.modemLine)) return false;
    if (m.serial.lastItemEnd() == SerialChannel::ItemEnd::comma) s.modemLine += "," + restOfLine(m);
    return addCallerIdLine(s.callerId, s.modemLine);
}

// Codes 0-19 go (line feed, carriage return, bell ...); 20 and up stay.
std::string withoutControlCodes(const std::string& raw) {
    std::string line;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 20) line += c;
    return line;
}

// Runs the reads and leaves modemLine and modemRawLine as they were.
template <class Reads>
void keepingReply(Modem& m, Reads reads) {
    const std::string raw = m.s.modemRawLine, line = m.s.modemLine;
    reads();
    m.s.modemRawLine = raw;
    m.s.modemLine = line;
}

// modemRawLine as read, modemLine filtered.
void keepReply(Modem& m, std::string raw) {
    m.s.modemRawLine = std::move(raw);
    m.s.modemLine = withoutControlCodes(m.s.modemRawLine);
}

}  // namespace

std::int64_t replyTimeLimitMs(const State& s) {
    const double carrierWait = std::clamp(numericValue(s.hangUpSeconds), 0.0, 255.0);
    const auto pauses = std::count(s.modemCommand.begin(), s.modemCommand.end(), ',');
    return static_cast<std::int64_t>((60.0 + 2.0 * carrierWait + 10.0 * static_cast<double>(pauses)) * 1000.0);
}

void buildComOpenString(State& s) {
    s.comOpenString = s.comPort + s.baudRate + "," + s.parity + "," + s.dataBits + "," + s.stopBits;
}

void openModemChannel(Modem& m) {
    onChannel([&] { m.serial.openSerial(m.s.comOpenString); });
}

void writeModemBytes(Modem& m, const std::string& bytes) {
    onChannel([&] { m.serial.serialWrite(bytes); });
}

void writeModemLine(Modem& m, const std::string& line) {
    // A line written while replies to the last one still come would get
    // them as its own; they are read out while the line is still unsent.
    drainModemInput(m);
    writeModemBytes(m, line + "\r");
}

std::string sendModemCommand(Modem& m, const std::string& command) {
    std::string line = command;  // the caller may pass modemCommand itself
    m.s.modemCommand = line;
    writeModemLine(m, line);
    return readModemReply(m);
}

std::string readModemReplyBefore(Modem& m, std::int64_t deadlineMs) {
    keepReply(m, itemBefore(m, deadlineMs));
    return m.s.modemLine;
}

bool readModemReplyIfAny(Modem& m, std::int64_t deadlineMs) {
    std::optional<std::string> item = readItemBefore(m, deadlineMs);
    if (item) keepReply(m, std::move(*item));
    return item.has_value();
}

std::string readModemReply(Modem& m) { return readModemReplyBefore(m, m.nowMs() + replyTimeLimitMs(m.s)); }

void readReplyUntil(Modem& m, bool (*isReply)(const std::string&), std::int64_t deadlineMs) {
    while (!isReply(m.s.modemLine)) readModemReplyBefore(m, deadlineMs);
    discardFollowingItems(m);
}

void discardFollowingItems(Modem& m, std::int64_t quietMs) {
    keepingReply(m, [&] {
        // Bytes the device holds already count as arrived.
        m.serial.pump(m.nowMs());
        while (readModemReplyIfAny(m, m.nowMs() + quietMs)) m.serial.pump(m.nowMs());
    });
}

void forgetModemReply(Modem& m) { m.s.modemLine.clear(); }

void markModemOnLine(Modem& m) {
    if (m.s.modemOffline == 1) m.s.modemOffline = 0;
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

std::string readRawItem(Modem& m) { return itemBefore(m, m.nowMs() + replyTimeLimitMs(m.s)); }

bool modemInputWaiting(Modem& m) {
    return onChannel([&] { return m.serial.serialInputWaiting(); });
}

void drainModemInput(Modem& m) {
    const std::int64_t until = m.nowMs() + drainLimitMs;
    m.serial.pump(m.nowMs());  // what the device holds already is waiting too
    while (modemInputWaiting(m) && m.nowMs() < until) readModemReply(m);
}

void modemPause(Modem& m) {
    m.s.deadline = m.nowMs() + pauseMs;
    m.waits.waitUntil(m.s.deadline);
}

void hangUpModem(Modem& m) {
    sendModemCommand(m, "ATH");
    modemPause(m);
    drainModemInput(m);
}

namespace {

void escapeAndHangUp(Modem& m) {
    m.waits.waitUntil(m.nowMs() + escapeGuardMs);
    writeModemBytes(m, "+++");
    const std::int64_t escapedMs = m.nowMs();
    m.waits.waitUntil(escapedMs + escapeGuardMs);
    if (!modemInputWaiting(m)) readModemReplyIfAny(m, escapedMs + escapeAnswerMs);
    writeModemLine(m, "ATH");
    const std::int64_t limitMs = m.nowMs() + hangUpAnswerMs;
    bool answered = false;
    while (!answered && readModemReplyIfAny(m, limitMs)) answered = isResultCode(m.s.modemLine);
    // NO CARRIER of the call may come with OK of the ATH a moment later.
    if (answered) discardFollowingItems(m, hangUpSettleMs);
}

}  // namespace

void leaveDataConnection(Modem& m) {
    keepingReply(m, [&] { escapeAndHangUp(m); });
}

void countRings(Modem& m) {
    State& s = m.s;
    s.ringCount = 0;
    s.callerId = {};
    m.armed = ErrorWindow::modemOffline;
    s.pickUpDeadline = m.nowMs() + ringWindowMs;
    // The window is measured between the times the items came, not when
    // they are read: rings that waited behind an open menu are still this
    // call's, and one that came after the window closed is the next call's.
    for (;;) {
        const std::optional<std::int64_t> came = modemInputWaiting(m) ? m.serial.nextItemArrivalMs() : std::nullopt;
        if (!came) {
            if (m.nowMs() >= s.pickUpDeadline) return;
            m.waits.waitStep(s.pickUpDeadline);
            continue;
        }
        if (*came >= s.pickUpDeadline) return;
        s.modemLine = readRawItem(m);
        if (numericValue(s.modemLine) == 2) {
            ++s.ringCount;
            s.pickUpDeadline = *came + ringWindowMs;  // the window restarts with every ring
        } else if (!takeCallerIdLine(m)) {
            throw PlatformError("unexpected modem reply while counting rings", EIO);
        }
    }
}

std::int64_t waitingItemArrivalMs(Modem& m) { return m.serial.nextItemArrivalMs().value_or(m.nowMs()); }

}  // namespace telomira
