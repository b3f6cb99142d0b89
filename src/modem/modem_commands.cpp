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
// A modem that sends a result twice sends the second well within this.
constexpr std::int64_t replyQuietMs = 700;
// A modem may send the NO CARRIER of a call some seconds after it has
// confirmed the hang-up.
constexpr std::int64_t lateNoCarrierMs = 10'000;
// Items of calls kept for the ring counter: far more than a call's rings
// and caller-ID lines while the program talks to the modem.
constexpr std::size_t mostKeptCallItems = 64;
// The times the modem was off hook with a dial that the ring windows of
// the calls kept meanwhile look back on.
constexpr std::size_t mostOffHookSpans = 16;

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

// The echo of a command line (a set-up line holds "S7=15" as a caller-ID
// line holds "NMBR=...").
bool isEcho(const std::string& item) {
    const std::size_t start = item.find_first_not_of(" \r\n");
    return start != std::string::npos && item.size() >= start + 2 &&
           std::toupper(static_cast<unsigned char>(item[start])) == 'A' &&
           std::toupper(static_cast<unsigned char>(item[start + 1])) == 'T';
}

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

// One item of the channel, complete or (after a quiet second) partial, or
// nothing by the deadline; arrivalMs (when given) says when it came.
std::optional<std::string> Modem::readItemBefore(std::int64_t deadlineMs, std::int64_t* arrivalMs) {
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

// An item of a call, kept for the ring counter with the rest of a
// caller-ID line; beyond the bound it is dropped.
void Modem::keepCallItem(std::string item, std::int64_t arrivalMs) {
    if (isCallerIdLine(item)) item = wholeCallerIdLine(std::move(item));
    if (callItems_.size() < mostKeptCallItems) callItems_.push_back({std::move(item), arrivalMs});
}

// The next item that is no call's, by the deadline (with onlyWaiting, of
// those already arriving); the items of a call read meanwhile are kept.
std::optional<std::string> Modem::replyItemBefore(std::int64_t deadlineMs, bool onlyWaiting) {
    for (;;) {
        if (onlyWaiting && !channelInputWaiting()) return std::nullopt;
        std::int64_t arrivalMs = 0;
        std::optional<std::string> item = readItemBefore(deadlineMs, &arrivalMs);
        if (!item || !startsCall(*item)) return item;
        keepCallItem(std::move(*item), arrivalMs);
    }
}

std::string Modem::itemBefore(std::int64_t deadlineMs) {
    if (auto item = replyItemBefore(deadlineMs)) return *item;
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
    if (isNoCarrier(line)) setLine(ModemLine::onHook);
    if (!isResultCode(line)) return;
    if (!isNoCarrier(line) && lastWriteMs_ > onHookSinceMs_) answeredSinceHangUp_ = true;
    if (line == "6" || line == "7" || line == "8") {
        setLine(ModemLine::onHook);
    } else if (isConnectResult(line) && line_ != ModemLine::onHook) {
        setLine(ModemLine::mayBeOnline);
    } else if (line_ == ModemLine::mayBeOnline && line == "0") {
        setLine(ModemLine::offHookCommand);
    } else if (line_ == ModemLine::mayBeOnline && line == "4") {
        setLine(lineBeforeDial_);
    }
}

void Modem::setLine(ModemLine line) {
    line_ = line;
    if (line == ModemLine::onHook && !offHookSpans_.empty() && offHookSpans_.back().toMs == noDeadline)
        offHookSpans_.back().toMs = nowMs();
}

std::int64_t Modem::ringWindowEnd(std::int64_t ringMs) const {
    std::int64_t end = ringMs + ringWindowMs;
    for (const OffHookSpan& span : offHookSpans_) {
        const std::int64_t toMs = std::min(span.toMs, nowMs());
        if (toMs <= ringMs) continue;
        if (span.fromMs >= end) break;
        end = std::max(end, toMs + ringWindowMs);
    }
    return end;
}

// modemRawLine as read, modemLine filtered.
void Modem::keepReply(std::string raw) {
    s_.modemRawLine = std::move(raw);
    s_.modemLine = withoutControlCodes(s_.modemRawLine);
    noteModemLine(s_.modemLine);
}

// When the item waiting next came: a kept item of a call first, then the
// channel's; nothing when none waits.
std::optional<std::int64_t> Modem::nextArrivalMs() {
    if (!callItems_.empty()) return callItems_.front().arrivalMs;
    return serial_.nextItemArrivalMs();
}

// Reads one item that arrives by the deadline: an item of a call is kept
// for the ring counter, any other goes into modemLine. False when nothing
// came.
bool Modem::takeNextItem(std::int64_t deadlineMs) {
    std::int64_t arrivalMs = 0;
    std::optional<std::string> item = readItemBefore(deadlineMs, &arrivalMs);
    if (!item) return false;
    if (startsCall(*item))
        keepCallItem(std::move(*item), arrivalMs);
    else
        keepReply(std::move(*item));
    return true;
}

// Reads out what waits before a command; before a dial line also what
// comes until the line has been quiet for replyQuietMs since the last byte
// (the second copy of a result sent twice, which would pass for the dial's
// result), within drainLimitMs.
void Modem::readOutBeforeCommand(bool dialLine) {
    const std::int64_t until = nowMs() + drainLimitMs;
    serial_.pump(nowMs());
    while (nowMs() < until) {
        const std::int64_t quietMs = dialLine ? replyQuietMs : 0;
        const std::int64_t quietEnd = std::max(nowMs(), serial_.lastReceiveMs() + quietMs);
        if (!takeNextItem(std::min(until, quietEnd))) return;
        serial_.pump(nowMs());
    }
}

// A command whose reply limit passed may still be answered: the modem is
// given quiet time, and what it sends meanwhile is read out.
void Modem::settleLateReplies() {
    if (!std::exchange(replyOverdue_, false)) return;
    const std::int64_t until = nowMs() + settleLimitMs;
    keepingReply([&] {
        while (nowMs() < until && takeNextItem(std::min(until, nowMs() + settleQuietMs))) {}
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
    callItems_.clear();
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
    readOutBeforeCommand(isDialLine(line));
    if (line_ == ModemLine::mayBeOnline) throw ModemFailure("the modem may still be in a call", EBUSY);
    if (isDialLine(line)) {
        lineBeforeDial_ = line_;
        setLine(ModemLine::mayBeOnline);
        if (offHookSpans_.empty() || offHookSpans_.back().toMs != noDeadline) {
            if (offHookSpans_.size() >= mostOffHookSpans) offHookSpans_.pop_front();
            offHookSpans_.push_back({nowMs(), noDeadline});
        }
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
    std::optional<std::string> item = replyItemBefore(deadlineMs);
    if (item) keepReply(std::move(*item));
    return item.has_value();
}

std::string Modem::readModemReply() { return readModemReplyBefore(nowMs() + replyTimeLimitMs(s_)); }

void Modem::readReplyUntil(bool (*isReply)(const std::string&), std::int64_t deadlineMs) {
    while (!isReply(s_.modemLine)) readModemReplyBefore(deadlineMs);
    discardFollowingItems();
}

void Modem::noteHangUpConfirmed() {
    onHookSinceMs_ = nowMs();
    answeredSinceHangUp_ = false;
}

// The call hung up ends once (a copy of its NO CARRIER sent twice comes
// within replyQuietMs), and before the modem has answered a command written
// since: a NO CARRIER after that is another call's.
bool Modem::endsHungUpCall(const std::string& line) {
    if (!isNoCarrier(withoutControlCodes(line))) return false;
    const bool copy = nowMs() < hungUpCallEndedMs_ + replyQuietMs;
    const bool first =
        hungUpCallEndedMs_ < onHookSinceMs_ && !answeredSinceHangUp_ && nowMs() < onHookSinceMs_ + lateNoCarrierMs;
    if (!copy && !first) return false;
    hungUpCallEndedMs_ = nowMs();
    return true;
}

void Modem::readDialResult(std::int64_t deadlineMs) {
    while (!isResultCode(s_.modemLine) || endsHungUpCall(s_.modemLine)) readModemReplyBefore(deadlineMs);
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
        while (takeNextItem(nowMs() + quietMs)) serial_.pump(nowMs());
    });
}

void Modem::forgetModemReply() { s_.modemLine.clear(); }

void Modem::markModemOnLine() {
    if (s_.modemOffline == 1) s_.modemOffline = 0;
}

bool startsCall(const std::string& item) { return !isEcho(item) && (numericValue(item) == 2 || isCallerIdLine(item)); }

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

// The next item of a call for the ring counter, unfiltered: those kept
// first, in the order they came, then the channel's.
std::string Modem::nextCallItem(bool& wasKept) {
    wasKept = !callItems_.empty();
    if (wasKept) {
        std::string item = std::move(callItems_.front().text);
        callItems_.pop_front();
        return item;
    }
    if (auto item = readItemBefore(nowMs() + replyTimeLimitMs(s_))) return *item;
    replyOverdue_ = true;
    throw ModemFailure("the modem did not answer", ETIMEDOUT);
}

bool Modem::channelInputWaiting() {
    return onChannel([&] { return serial_.serialInputWaiting(); });
}

bool Modem::modemInputWaiting() { return !callItems_.empty() || channelInputWaiting(); }

void Modem::drainModemInput() {
    const std::int64_t until = nowMs() + drainLimitMs;
    serial_.pump(nowMs());  // what the device holds already is waiting too
    while (nowMs() < until && channelInputWaiting() && takeNextItem(until)) {}
}

bool Modem::callItemWaiting() {
    if (callItems_.empty()) drainModemInput();
    return !callItems_.empty();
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

bool Modem::startsNextCall(std::int64_t cameMs, std::optional<std::int64_t> lastRingMs, bool wasHeld) {
    State& s = s_;
    if (!lastRingMs || cameMs < *lastRingMs + ringWindowMs || !isCallerIdLine(s.modemLine)) return false;
    if (!wasHeld) s.modemLine = wholeCallerIdLine(s.modemLine);
    callItems_.push_front({s.modemLine, cameMs});
    return true;
}

bool Modem::callUnderWay() const { return rings_.count > 0 || !rings_.callerId.empty(); }

Rings Modem::countRings(const std::function<bool(const Rings&)>& enough) {
    State& s = s_;
    rings_ = {};
    armed_ = ErrorWindow::modemOffline;
    s.pickUpDeadline = nowMs() + ringWindowMs;
    // Once enough is known, the items already received are still the
    // call's (the rest of a caller-ID block, the RING sent with it); none
    // is waited for.
    bool stopping = false;
    std::optional<std::int64_t> lastRingMs;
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
        bool wasHeld = false;
        s.modemLine = nextCallItem(wasHeld);
        if (!timeUnknown && startsNextCall(*came, lastRingMs, wasHeld)) return rings_;
        if (numericValue(s.modemLine) == 2) {
            // A line rings seconds apart: RINGs taken in together were not
            // read as they came (the program stood still in a long wait).
            if (lastRingMs && *came - *lastRingMs < ringsApartMs) rings_.timesUnknown = true;
            lastRingMs = *came;
            ++rings_.count;
            s.pickUpDeadline = ringWindowEnd(*came);  // the window restarts with every ring
            if (s.pickUpDeadline > *came + ringWindowMs) rings_.ringsMissed = true;
        } else if (!takeCallerIdLine(wasHeld) && !(callUnderWay() && endsHungUpCall(s.modemLine))) {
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
