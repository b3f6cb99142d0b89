// Hanging up, confirmed. A modem in a call's data mode sends every command
// line on to the far end, so a line that may be online gets only the escape
// and ATH, and a hang-up counts only when the modem confirms it: ATH
// answered (OK, or NO CARRIER with or without OK) or, where the port
// reports it, the carrier (DCD) falling. A modem that does not confirm
// gets the escape once more, then DTR dropped for a moment (a modem at
// &D2 hangs up on that) and the set-up lines again before the next dial;
// until it confirms, no dial line and no set-up line goes out. A ringing
// call is answered to be dropped with ATH1, not ATA: ATA starts a data
// connection's handshake, which a modem without one (iaxmodem) never ends,
// and in which ATH goes to the caller as data.
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "modem/modem.h"
#include "modem/modem_commands.h"

namespace telomira {
namespace {

// A modem's escape guard time: S12 at its factory value (50 fiftieths).
constexpr std::int64_t guardMs = 1000;
// Silence kept beyond the guard time on both sides of "+++", so that no
// byte lands at its edge.
constexpr std::int64_t guardMarginMs = 500;
// A modem that took the escape says OK within this once its guard time has
// passed; one already in command mode says nothing.
constexpr std::int64_t escapeAnswerMs = 2000;
constexpr std::int64_t hangUpAnswerMs = 5000;
// How long after the answer to a hang-up more results of it may come.
constexpr std::int64_t hangUpSettleMs = 300;
// A call answered to be dropped is held this long before the hang-up, so
// that the caller's end sees it answered.
constexpr std::int64_t answeredHoldMs = 2000;
// DTR is held down this long, then the modem is given this long to hang up.
constexpr std::int64_t dtrDownMs = 1000;
constexpr std::int64_t afterDtrMs = 2000;
constexpr int escapeTries = 2;

// The answers to ATH that confirm it.
bool confirmsHangUp(const std::string& line) { return isOk(line) || isNoCarrier(line); }

}  // namespace

// What the modem said while the program kept silent.
struct Modem::Heard {
    // The modem was known on hook: it is in no call, so a RING or a
    // caller-ID line is a call on the line, kept for the ring counter.
    bool callsKept = false;
    bool ok = false;         // OK that came once the guard time had passed
    bool callEnded = false;  // NO CARRIER
};

// Reads and discards what arrives until deadlineMs: text of the far end,
// late results. An OK counts when it came at or after okFromMs; with
// stopAtAnswer the reading ends at the first OK or NO CARRIER.
void Modem::listen(std::int64_t deadlineMs, std::int64_t okFromMs, Heard& heard, bool stopAtAnswer) {
    while (nowMs() < deadlineMs && !(stopAtAnswer && (heard.ok || heard.callEnded))) {
        // What a line that may be online receives is the far end's, none of
        // it a call (but see Heard::callsKept); the calls kept before stay
        // kept.
        if (!channelInputWaiting()) {
            waits_.waitStep(deadlineMs);
            continue;
        }
        std::int64_t arrivalMs = 0;
        std::optional<std::string> item = readItemBefore(deadlineMs, &arrivalMs);
        if (!item) return;
        if (heard.callsKept && startsCall(*item)) {
            keepCallItem(std::move(*item), arrivalMs);
            continue;
        }
        keepReply(std::move(*item));
        const std::string& line = s_.modemLine;
        heard.callEnded = heard.callEnded || isNoCarrier(line);
        heard.ok = heard.ok || (isOk(line) && arrivalMs >= okFromMs);
    }
}

// Silence for the guard time and its margin, "+++", the same silence
// again; then the modem's answer, if it gives one.
Modem::Heard Modem::escape(bool knownOnHook) {
    Heard heard{knownOnHook};
    listen(lastWriteMs_ + guardMs + guardMarginMs, noDeadline, heard, false);
    writeModemBytes("+++");
    const std::int64_t escapedMs = nowMs();
    listen(escapedMs + guardMs + guardMarginMs, escapedMs + guardMs, heard, false);
    listen(escapedMs + guardMs + escapeAnswerMs, escapedMs + guardMs, heard, true);
    return heard;
}

// ATH to a modem in command mode, and its answer: OK, or NO CARRIER (with
// the OK that may follow it), or the carrier falling where the port says.
bool Modem::athConfirms(std::optional<bool> carrierBefore) {
    writeModemBytes("ATH\r");
    const std::int64_t limitMs = nowMs() + hangUpAnswerMs;
    bool answered = false;
    while (!answered && readModemReplyIfAny(limitMs)) answered = confirmsHangUp(s_.modemLine);
    if (answered) discardFollowingItems(hangUpSettleMs);
    return answered || (carrierBefore == true && port_.carrierDetected() == false);
}

// One escape and, when the modem is in command mode after it, ATH. A modem
// that may be online and gave no sign of command mode gets no ATH: it would
// go to the far end.
bool Modem::hangUpRound(bool knownOnHook) {
    const bool mayBeOnline = line_ == ModemLine::mayBeOnline;
    const std::optional<bool> carrierBefore = port_.carrierDetected();
    const Heard heard = escape(knownOnHook);
    const bool commandMode = heard.ok || heard.callEnded || !mayBeOnline || port_.carrierDetected() == false;
    if (!commandMode) return false;
    if (athConfirms(carrierBefore)) return true;
    setLine(ModemLine::mayBeOnline);  // no answer: it may be online after all
    return false;
}

// DTR down for a moment: a modem at &D2 hangs up. False on a port without
// modem-control lines.
bool Modem::dropDtr() {
    if (!port_.setDataTerminalReady(false)) return false;
    waits_.waitUntil(nowMs() + dtrDownMs);
    port_.setDataTerminalReady(true);
    Heard heard;
    listen(nowMs() + afterDtrMs, noDeadline, heard, false);
    setUpDue_ = true;
    return true;
}

bool Modem::putOnHook() {
    // While it is hung up the modem counts as off hook: set-up lines a form
    // asks for meanwhile wait, and do not break into the guard times.
    const bool knownOnHook = line_ == ModemLine::onHook;
    if (knownOnHook) line_ = ModemLine::offHookCommand;
    bool onHook = false;
    for (int i = 0; i < escapeTries && !onHook; ++i) onHook = hangUpRound(knownOnHook);
    if (!onHook) {
        const std::optional<bool> carrierBefore = port_.carrierDetected();
        dropDtr();
        // The last means: ATH hangs up a modem in command mode, which one
        // at &D2 is after DTR dropped.
        onHook = athConfirms(carrierBefore);
    }
    setLine(onHook ? ModemLine::onHook : ModemLine::mayBeOnline);
    if (onHook) noteHangUpConfirmed();
    unconfirmedShown_ = unconfirmedShown_ && !onHook;
    // A modem that did not answer may still send what it owes.
    replyOverdue_ = replyOverdue_ || !onHook;
    return onHook;
}

// The escape keeps the guard time on both sides: nothing goes to the modem
// for the guard time and a margin before "+++" and after it; what the far
// end sends meanwhile is read and discarded. ATH follows the modem's OK, a
// NO CARRIER (the call ended), or a carrier the port reports down; with
// none of them the modem is still online and the escape is tried once
// more. Then DTR is dropped for a moment, and ATH goes out as the last
// means (a port without modem-control lines cannot drop DTR).
bool Modem::leaveDataConnection() {
    bool onHook = false;
    keepingReply([&] { onHook = putOnHook(); });
    return onHook;
}

bool Modem::hangUpModem() {
    bool onHook = false;
    if (line_ != ModemLine::mayBeOnline) {
        s_.modemCommand = "ATH";
        writeModemLine("ATH");
        const std::int64_t limitMs = nowMs() + hangUpAnswerMs;
        while (!onHook && readModemReplyIfAny(limitMs)) onHook = confirmsHangUp(s_.modemLine);
        setLine(onHook ? ModemLine::onHook : ModemLine::mayBeOnline);
        if (onHook) noteHangUpConfirmed();
    }
    if (!onHook) onHook = leaveDataConnection();
    modemPause();
    drainModemInput();
    return onHook;
}

void Modem::confirmOnHook() {
    if (line_ != ModemLine::onHook && !hangUpModem())
        throw ModemFailure("the modem did not confirm that it hung up", EBUSY);
}

// ATH1 and its answer. The call rings on until the modem has taken the
// line, so a RING or caller-ID line read meanwhile is the call's, not the
// answer.
bool Modem::takeLineOffHook() {
    s_.modemCommand = "ATH1";
    writeModemLine("ATH1");
    line_ = ModemLine::offHookCommand;  // whatever it answers, it is hung up
    const std::int64_t limitMs = nowMs() + hangUpAnswerMs;
    while (readModemReplyIfAny(limitMs))
        if (isOk(s_.modemLine) || isCommandAnswer(s_.modemLine)) return isOk(s_.modemLine);
    replyOverdue_ = true;  // its answer may still come: read out before ATH
    return false;
}

bool Modem::answerAndHangUp() {
    const bool offHook = takeLineOffHook();
    // What the call answered sent before the answer (its last RING, the rest
    // of its caller-ID block) is no next call.
    callItems_.clear();
    if (offHook) waits_.waitUntil(nowMs() + answeredHoldMs);
    confirmOnHook();
    return offHook;
}

void Modem::makeModemReady(ModemReports& reports) {
    confirmOnHook();
    if (setUpDue_) initialiseModem(reports);
}

void Modem::initialiseWhenOnHook(ModemReports& reports) {
    if (line_ == ModemLine::onHook) {
        initialiseModem(reports);
    } else {
        setUpDue_ = true;
    }
}

}  // namespace telomira
