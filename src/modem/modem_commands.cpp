#include "modem/modem_commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/caller_id.h"
#include "core/text_values.h"

namespace telomira {
namespace {

constexpr std::int64_t pauseMs = 2000;
constexpr std::int64_t ringWindowMs = 8000;
// After a command whose reply limit passed, the next waits until the modem
// has been quiet this long (at most settleLimitMs), reading out what comes.
constexpr std::int64_t settleQuietMs = 2000;
constexpr std::int64_t settleLimitMs = 10'000;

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
// deadline; arrivalMs (when given) says when it came. A kept first item of
// a call comes first.
std::optional<std::string> readItemBefore(Modem& m, std::int64_t deadlineMs, std::int64_t* arrivalMs = nullptr) {
    if (m.held) {
        if (arrivalMs) *arrivalMs = m.held->arrivalMs;
        std::string item = std::move(m.held->text);
        m.held.reset();
        return item;
    }
    for (;;) {
        if (arrivalMs) *arrivalMs = m.serial.nextItemArrivalMs().value_or(m.nowMs());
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
    m.replyOverdue = true;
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

// A caller-ID line whose value holds commas (a NAME such as "SMITH, JOHN")
// arrives as several items: the rest of its line is read in one piece.
std::string wholeCallerIdLine(Modem& m, std::string item) {
    if (m.serial.lastItemEnd() == SerialChannel::ItemEnd::comma) item += "," + restOfLine(m);
    return item;
}

// A caller-ID line read while rings are counted belongs to the call,
// whatever its value holds: what it says is kept in callerId. False for
// anything else (left in modemLine). A kept line is whole already.
bool takeCallerIdLine(Modem& m, bool wasHeld) {
    State& s = m.s;
    if (!isCallerIdLine(s.modemLine)) return false;
    if (!wasHeld) s.modemLine = wholeCallerIdLine(m, s.modemLine);
    return addCallerIdLine(s.callerId, s.modemLine);
}

// The items that start a call: a RING, or a caller-ID line (a block may come
// before the first RING).
bool startsCall(const std::string& item) { return numericValue(item) == 2 || isCallerIdLine(item); }

// What a result says of the line: NO CARRIER and the dial failures leave it
// on hook, CONNECT after a dial online, OK to a modem that may be online in
// command mode, ERROR to a dial line where it was before the line.
void noteModemLine(Modem& m, const std::string& line) {
    if (isNoCarrier(line)) m.line = ModemLine::onHook;
    if (!isResultCode(line)) return;
    if (line == "6" || line == "7" || line == "8") {
        m.line = ModemLine::onHook;
    } else if (isConnectResult(line) && m.line != ModemLine::onHook) {
        m.line = ModemLine::mayBeOnline;
    } else if (m.line == ModemLine::mayBeOnline && line == "0") {
        m.line = ModemLine::offHookCommand;
    } else if (m.line == ModemLine::mayBeOnline && line == "4") {
        m.line = m.lineBeforeDial;
    }
}

// Codes 0-19 go (line feed, carriage return, bell ...); 20 and up stay.
std::string withoutControlCodes(const std::string& raw) {
    std::string line;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 20) line += c;
    return line;
}

// modemRawLine as read, modemLine filtered.
void keepReply(Modem& m, std::string raw) {
    m.s.modemRawLine = std::move(raw);
    m.s.modemLine = withoutControlCodes(m.s.modemRawLine);
    noteModemLine(m, m.s.modemLine);
}

// When the item waiting next came; nothing when none waits.
std::optional<std::int64_t> nextArrivalMs(Modem& m) {
    if (m.held) return m.held->arrivalMs;
    return m.serial.nextItemArrivalMs();
}

// Reads one item that arrives by the deadline into modemLine, unless it is
// the first item of a call, which is kept (with the rest of a caller-ID
// line) for the ring counter. False when nothing came or a call's item was
// kept: the reading stops there.
bool readReplyOrKeepCall(Modem& m, std::int64_t deadlineMs) {
    if (m.held) return false;
    std::int64_t arrivalMs = 0;
    std::optional<std::string> item = readItemBefore(m, deadlineMs, &arrivalMs);
    if (!item) return false;
    if (startsCall(*item)) {
        std::string text = isCallerIdLine(*item) ? wholeCallerIdLine(m, std::move(*item)) : std::move(*item);
        m.held = HeldItem{std::move(text), arrivalMs};
        return false;
    }
    keepReply(m, std::move(*item));
    return true;
}

// A command whose reply limit passed may still be answered: the modem is
// given quiet time, and what it sends meanwhile is read out.
void settleLateReplies(Modem& m) {
    if (!std::exchange(m.replyOverdue, false)) return;
    const std::int64_t until = m.nowMs() + settleLimitMs;
    keepingReply(m, [&] {
        while (m.nowMs() < until && readReplyOrKeepCall(m, std::min(until, m.nowMs() + settleQuietMs))) {
        }
    });
}

bool isDialLine(const std::string& line) {
    std::string start = line.substr(0, 3);
    for (char& c : start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return start == "ATD";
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
    m.held.reset();
    onChannel([&] { m.serial.openSerial(m.s.comOpenString); });
}

void writeModemBytes(Modem& m, const std::string& bytes) {
    onChannel([&] { m.serial.serialWrite(bytes); });
    m.lastWriteMs = m.nowMs();
}

void writeModemLine(Modem& m, const std::string& line) {
    // A line written while replies to the last one still come would get
    // them as its own; they are read out while the line is still unsent.
    settleLateReplies(m);
    dropWaitingInput(m);
    if (m.line == ModemLine::mayBeOnline) throw ModemFailure("the modem may still be in a call", EBUSY);
    if (isDialLine(line)) {
        m.lineBeforeDial = m.line;
        m.line = ModemLine::mayBeOnline;
    }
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
        while (readReplyOrKeepCall(m, m.nowMs() + quietMs)) m.serial.pump(m.nowMs());
    });
}

void forgetModemReply(Modem& m) { m.s.modemLine.clear(); }

void markModemOnLine(Modem& m) {
    if (m.s.modemOffline == 1) m.s.modemOffline = 0;
}

bool isResultCode(const std::string& line) {
    return !line.empty() && line.size() <= 3 && line.find_first_not_of("0123456789") == std::string::npos;
}

bool isCommandAnswer(const std::string& line) { return line == "0" || line == "4"; }

bool isOk(const std::string& line) { return line == "0" || line == "OK"; }

bool isNoCarrier(const std::string& line) { return line == "3" || line == "NO CARRIER"; }

bool isConnectResult(const std::string& line) {
    if (!isResultCode(line)) return false;
    const int code = std::stoi(line);
    return code == 1 || code == 5 || code >= 9;
}

std::string shownReply(const std::string& reply) {
    constexpr std::size_t longestShown = 20;
    std::string shown;
    for (char c : reply.substr(0, longestShown)) shown += c >= ' ' && c <= '~' ? c : '?';
    return shown;
}

std::string readRawItem(Modem& m) { return itemBefore(m, m.nowMs() + replyTimeLimitMs(m.s)); }

bool modemInputWaiting(Modem& m) {
    return m.held || onChannel([&] { return m.serial.serialInputWaiting(); });
}

void drainModemInput(Modem& m) {
    const std::int64_t until = m.nowMs() + drainLimitMs;
    m.serial.pump(m.nowMs());  // what the device holds already is waiting too
    while (m.nowMs() < until && modemInputWaiting(m) && readReplyOrKeepCall(m, until)) {
    }
}

void dropWaitingInput(Modem& m) {
    m.held.reset();
    const std::int64_t until = m.nowMs() + drainLimitMs;
    m.serial.pump(m.nowMs());
    while (modemInputWaiting(m) && m.nowMs() < until) readModemReply(m);
}

void modemPause(Modem& m) {
    m.s.deadline = m.nowMs() + pauseMs;
    m.waits.waitUntil(m.s.deadline);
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
        const std::optional<std::int64_t> came = modemInputWaiting(m) ? nextArrivalMs(m) : std::nullopt;
        if (!came) {
            if (m.nowMs() >= s.pickUpDeadline) return;
            m.waits.waitStep(s.pickUpDeadline);
            continue;
        }
        if (*came >= s.pickUpDeadline) return;
        const bool wasHeld = m.held.has_value();
        s.modemLine = readRawItem(m);
        if (numericValue(s.modemLine) == 2) {
            ++s.ringCount;
            s.pickUpDeadline = *came + ringWindowMs;  // the window restarts with every ring
        } else if (!takeCallerIdLine(m, wasHeld)) {
            throw PlatformError("unexpected modem reply while counting rings", EIO);
        }
    }
}

std::int64_t waitingItemArrivalMs(Modem& m) { return nextArrivalMs(m).value_or(m.nowMs()); }

}  // namespace telomira
