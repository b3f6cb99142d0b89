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
// What comes this soon after the program ran again was taken in by then.
constexpr std::int64_t standStillTakeInMs = 1000;
// Two RINGs of a call come at least this far apart.
constexpr std::int64_t ringsApartMs = 1000;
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

// The items that start a call: a RING, or a caller-ID line (a block may come
// before the first RING).
bool startsCall(const std::string& item) { return numericValue(item) == 2 || isCallerIdLine(item); }

// Codes 0-19 go (line feed, carriage return, bell ...); 20 and up stay.
std::string withoutControlCodes(const std::string& raw) {
    std::string line;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 20) line += c;
    return line;
}

bool isDialLine(const std::string& line) {
    std::string start = line.substr(0, 3);
    for (char& c : start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return start == "ATD";
}

}  // namespace

// One item, complete or (after a quiet second) partial, or nothing by the
// deadline; arrivalMs (when given) says when it came. A kept first item of
// a call comes first.
std::optional<std::string> Modem::readItemBefore(std::int64_t deadlineMs, std::int64_t* arrivalMs) {
    if (held_) {
        if (arrivalMs) *arrivalMs = held_->arrivalMs;
        std::string item = std::move(held_->text);
        held_.reset();
        return item;
    }
    for (;;) {
        if (arrivalMs) *arrivalMs = serial_.nextItemArrivalMs().value_or(nowMs());
        if (auto item = onChannel([&] { return serial_.takeItem(false); })) return item;
        std::int64_t wakeAt = deadlineMs;
        if (onChannel([&] { return serial_.serialInputWaiting(); })) {
            const std::int64_t quietEnd = serial_.lastReceiveMs() + partialItemQuietMs;
            if (nowMs() >= quietEnd) return onChannel([&] { return serial_.takeItem(true); });
            wakeAt = std::min(wakeAt, quietEnd);
        }
        if (nowMs() >= deadlineMs) return std::nullopt;
        waits_.waitStep(wakeAt);
    }
}

std::string Modem::itemBefore(std::int64_t deadlineMs) {
    if (auto item = readItemBefore(deadlineMs)) return *item;
    replyOverdue_ = true;
    throw ModemFailure("the modem did not answer", ETIMEDOUT);
}

// The rest of the line after an item that ended at a comma, or what has
// arrived of it once the line has been quiet for partialItemQuietMs.
std::string Modem::restOfLine() {
    for (;;) {
        if (auto rest = onChannel([&] { return serial_.takeRestOfLine(false); })) return *rest;
        const std::int64_t quietEnd = serial_.lastReceiveMs() + partialItemQuietMs;
        if (nowMs() >= quietEnd) return *onChannel([&] { return serial_.takeRestOfLine(true); });
        waits_.waitStep(quietEnd);
    }
}

// A caller-ID line whose value holds commas (a NAME such as "SMITH, JOHN")
// arrives as several items: the rest of its line is read in one piece.
std::string Modem::wholeCallerIdLine(std::string item) {
    if (serial_.lastItemEnd() == SerialChannel::ItemEnd::comma) item += "," + restOfLine();
    return item;
}

// A caller-ID line read while rings are counted belongs to the call,
// whatever its value holds: what it says is kept with the rings. False for
// anything else (left in modemLine). A kept line is whole already.
bool Modem::takeCallerIdLine(bool wasHeld) {
    State& s = s_;
    if (!isCallerIdLine(s.modemLine)) return false;
    if (!wasHeld) s.modemLine = wholeCallerIdLine(s.modemLine);
    return addCallerIdLine(rings_.callerId, s.modemLine);
}

// What a result says of the line: NO CARRIER and the dial failures leave it
// on hook, CONNECT after a dial online, OK to a modem that may be online in
// command mode, ERROR to a dial line where it was before the line.
void Modem::noteModemLine(const std::string& line) {
    if (isNoCarrier(line)) line_ = ModemLine::onHook;
    if (!isResultCode(line)) return;
    if (line == "6" || line == "7" || line == "8") {
        line_ = ModemLine::onHook;
    } else if (isConnectResult(line) && line_ != ModemLine::onHook) {
        line_ = ModemLine::mayBeOnline;
    } else if (line_ == ModemLine::mayBeOnline && line == "0") {
        line_ = ModemLine::offHookCommand;
    } else if (line_ == ModemLine::mayBeOnline && line == "4") {
        line_ = lineBeforeDial_;
    }
}

// modemRawLine as read, modemLine filtered.
void Modem::keepReply(std::string raw) {
    s_.modemRawLine = std::move(raw);
    s_.modemLine = withoutControlCodes(s_.modemRawLine);
    noteModemLine(s_.modemLine);
}

// When the item waiting next came; nothing when none waits.
std::optional<std::int64_t> Modem::nextArrivalMs() {
    if (held_) return held_->arrivalMs;
    return serial_.nextItemArrivalMs();
}

// Reads one item that arrives by the deadline into modemLine, unless it is
// the first item of a call, which is kept (with the rest of a caller-ID
// line) for the ring counter. False when nothing came or a call's item was
// kept: the reading stops there.
bool Modem::readReplyOrKeepCall(std::int64_t deadlineMs) {
    if (held_) return false;
    std::int64_t arrivalMs = 0;
    std::optional<std::string> item = readItemBefore(deadlineMs, &arrivalMs);
    if (!item) return false;
    if (startsCall(*item)) {
        std::string text = isCallerIdLine(*item) ? wholeCallerIdLine(std::move(*item)) : std::move(*item);
        held_ = HeldItem{std::move(text), arrivalMs};
        return false;
    }
    keepReply(std::move(*item));
    return true;
}

// A command whose reply limit passed may still be answered: the modem is
// given quiet time, and what it sends meanwhile is read out.
void Modem::settleLateReplies() {
    if (!std::exchange(replyOverdue_, false)) return;
    const std::int64_t until = nowMs() + settleLimitMs;
    keepingReply([&] {
        while (nowMs() < until && readReplyOrKeepCall(std::min(until, nowMs() + settleQuietMs))) {}
    });
}

std::int64_t replyTimeLimitMs(const State& s) {
    const double carrierWait = std::clamp(numericValue(s.hangUpSeconds), 0.0, 255.0);
    const auto pauses = std::count(s.modemCommand.begin(), s.modemCommand.end(), ',');
    return static_cast<std::int64_t>((60.0 + 2.0 * carrierWait + 10.0 * static_cast<double>(pauses)) * 1000.0);
}

void buildComOpenString(State& s) {
    s.comOpenString = s.comPort + s.baudRate + "," + s.parity + "," + s.dataBits + "," + s.stopBits;
}

void Modem::openModemChannel() {
    held_.reset();
    onChannel([&] { serial_.openSerial(s_.comOpenString); });
}

void Modem::closeModemChannel() { serial_.closeSerial(); }

void Modem::writeModemBytes(const std::string& bytes) {
    onChannel([&] { serial_.serialWrite(bytes); });
    lastWriteMs_ = nowMs();
}

void Modem::writeModemLine(const std::string& line) {
    // A line written while replies to the last one still come would get
    // them as its own; they are read out while the line is still unsent.
    settleLateReplies();
    dropWaitingInput();
    if (line_ == ModemLine::mayBeOnline) throw ModemFailure("the modem may still be in a call", EBUSY);
    if (isDialLine(line)) {
        lineBeforeDial_ = line_;
        line_ = ModemLine::mayBeOnline;
    }
    writeModemBytes(line + "\r");
}

std::string Modem::sendModemCommand(const std::string& command) {
    std::string line = command;  // the caller may pass modemCommand itself
    s_.modemCommand = line;
    writeModemLine(line);
    return readModemReply();
}

std::string Modem::readModemReplyBefore(std::int64_t deadlineMs) {
    keepReply(itemBefore(deadlineMs));
    return s_.modemLine;
}

bool Modem::readModemReplyIfAny(std::int64_t deadlineMs) {
    std::optional<std::string> item = readItemBefore(deadlineMs);
    if (item) keepReply(std::move(*item));
    return item.has_value();
}

std::string Modem::readModemReply() { return readModemReplyBefore(nowMs() + replyTimeLimitMs(s_)); }

void Modem::readReplyUntil(bool (*isReply)(const std::string&), std::int64_t deadlineMs) {
    while (!isReply(s_.modemLine)) readModemReplyBefore(deadlineMs);
    discardFollowingItems();
}

void Modem::keepingReply(const std::function<void()>& reads) {
    const std::string raw = s_.modemRawLine, line = s_.modemLine;
    reads();
    s_.modemRawLine = raw;
    s_.modemLine = line;
}

void Modem::discardFollowingItems(std::int64_t quietMs) {
    keepingReply([&] {
        // Bytes the device holds already count as arrived.
        serial_.pump(nowMs());
        while (readReplyOrKeepCall(nowMs() + quietMs)) serial_.pump(nowMs());
    });
}

void Modem::forgetModemReply() { s_.modemLine.clear(); }

void Modem::markModemOnLine() {
    if (s_.modemOffline == 1) s_.modemOffline = 0;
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

std::string Modem::readRawItem() { return itemBefore(nowMs() + replyTimeLimitMs(s_)); }

bool Modem::modemInputWaiting() {
    return held_ || onChannel([&] { return serial_.serialInputWaiting(); });
}

void Modem::drainModemInput() {
    const std::int64_t until = nowMs() + drainLimitMs;
    serial_.pump(nowMs());  // what the device holds already is waiting too
    while (nowMs() < until && modemInputWaiting() && readReplyOrKeepCall(until)) {}
}

void Modem::dropWaitingInput() {
    held_.reset();
    const std::int64_t until = nowMs() + drainLimitMs;
    serial_.pump(nowMs());
    while (modemInputWaiting() && nowMs() < until) readModemReply();
}

void Modem::modemPause() {
    s_.deadline = nowMs() + pauseMs;
    waits_.waitUntil(s_.deadline);
}

bool Modem::takenInAfterStandStill(std::int64_t cameMs, std::int64_t windowEndMs) const {
    const std::optional<StandStill>& still = waits_.lastStandStill();
    return still && still->sinceMs < windowEndMs && cameMs >= still->untilMs &&
           cameMs <= still->untilMs + standStillTakeInMs;
}

Rings Modem::countRings(const std::function<bool(const Rings&)>& enough) {
    State& s = s_;
    rings_ = {};
    armed_ = ErrorWindow::modemOffline;
    s.pickUpDeadline = nowMs() + ringWindowMs;
    // Once enough is known, the items already received are still the
    // call's (the rest of a caller-ID block, the RING sent with it); none
    // is waited for.
    bool stopping = false;
    // The window is measured between the times the items came, not when
    // they are read: rings that waited behind an open menu are still this
    // call's, and one that came after the window closed is the next call's.
    for (;;) {
        const std::optional<std::int64_t> came = modemInputWaiting() ? nextArrivalMs() : std::nullopt;
        if (!came) {
            if (stopping || nowMs() >= s.pickUpDeadline) return rings_;
            waits_.waitStep(s.pickUpDeadline);
            continue;
        }
        const bool timeUnknown = takenInAfterStandStill(*came, s.pickUpDeadline);
        if (*came >= s.pickUpDeadline && !timeUnknown) return rings_;
        rings_.timesUnknown = rings_.timesUnknown || timeUnknown;
        const bool wasHeld = held_.has_value();
        s.modemLine = readRawItem();
        if (numericValue(s.modemLine) == 2) {
            // A line rings seconds apart: RINGs taken in together were not
            // read as they came (the program stood still in a long wait).
            if (rings_.count > 0 && *came - (s.pickUpDeadline - ringWindowMs) < ringsApartMs)
                rings_.timesUnknown = true;
            ++rings_.count;
            s.pickUpDeadline = *came + ringWindowMs;  // the window restarts with every ring
        } else if (!takeCallerIdLine(wasHeld)) {
            throw PlatformError("unexpected modem reply while counting rings", EIO);
        }
        if (!stopping && enough && enough(rings_)) {
            stopping = true;
            serial_.pump(nowMs());  // what the device holds already came too
        }
    }
}

std::int64_t Modem::waitingItemArrivalMs() { return nextArrivalMs().value_or(nowMs()); }

}  // namespace telomira
