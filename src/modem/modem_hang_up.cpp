#include "modem/modem_hang_up.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "modem/init_string.h"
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
// DTR is held down this long, then the modem is given this long to hang up.
constexpr std::int64_t dtrDownMs = 1000;
constexpr std::int64_t afterDtrMs = 2000;
constexpr int escapeTries = 2;

// What the modem said while the program kept silent.
struct Heard {
    bool ok = false;         // OK that came once the guard time had passed
    bool callEnded = false;  // NO CARRIER
};

// The answers to ATH that confirm it.
bool confirmsHangUp(const std::string& line) { return isOk(line) || isNoCarrier(line); }

// Reads and discards what arrives until deadlineMs: text of the far end,
// late results. An OK counts when it came at or after okFromMs; with
// stopAtAnswer the reading ends at the first OK or NO CARRIER.
void listen(Modem& m, std::int64_t deadlineMs, std::int64_t okFromMs, Heard& heard, bool stopAtAnswer) {
    while (m.nowMs() < deadlineMs && !(stopAtAnswer && (heard.ok || heard.callEnded))) {
        if (!modemInputWaiting(m)) {
            m.waits.waitStep(deadlineMs);
            continue;
        }
        const std::int64_t arrivalMs = waitingItemArrivalMs(m);
        if (!readModemReplyIfAny(m, deadlineMs)) return;
        const std::string& line = m.s.modemLine;
        heard.callEnded = heard.callEnded || isNoCarrier(line);
        heard.ok = heard.ok || (isOk(line) && arrivalMs >= okFromMs);
    }
}

// Silence for the guard time and its margin, "+++", the same silence
// again; then the modem's answer, if it gives one.
Heard escape(Modem& m) {
    Heard heard;
    listen(m, m.lastWriteMs + guardMs + guardMarginMs, noDeadline, heard, false);
    writeModemBytes(m, "+++");
    const std::int64_t escapedMs = m.nowMs();
    listen(m, escapedMs + guardMs + guardMarginMs, escapedMs + guardMs, heard, false);
    listen(m, escapedMs + guardMs + escapeAnswerMs, escapedMs + guardMs, heard, true);
    return heard;
}

// ATH to a modem in command mode, and its answer: OK, or NO CARRIER (with
// the OK that may follow it), or the carrier falling where the port says.
bool athConfirms(Modem& m, std::optional<bool> carrierBefore) {
    writeModemBytes(m, "ATH\r");
    const std::int64_t limitMs = m.nowMs() + hangUpAnswerMs;
    bool answered = false;
    while (!answered && readModemReplyIfAny(m, limitMs)) answered = confirmsHangUp(m.s.modemLine);
    if (answered) discardFollowingItems(m, hangUpSettleMs);
    return answered || (carrierBefore == true && m.port.carrierDetected() == false);
}

// One escape and, when the modem is in command mode after it, ATH. A modem
// that may be online and gave no sign of command mode gets no ATH: it would
// go to the far end.
bool hangUpRound(Modem& m) {
    const bool mayBeOnline = m.line == ModemLine::mayBeOnline;
    const std::optional<bool> carrierBefore = m.port.carrierDetected();
    const Heard heard = escape(m);
    const bool commandMode = heard.ok || heard.callEnded || !mayBeOnline || m.port.carrierDetected() == false;
    if (!commandMode) return false;
    if (athConfirms(m, carrierBefore)) return true;
    m.line = ModemLine::mayBeOnline;  // no answer: it may be online after all
    return false;
}

// DTR down for a moment: a modem at &D2 hangs up. False on a port without
// modem-control lines.
bool dropDtr(Modem& m) {
    if (!m.port.setDataTerminalReady(false)) return false;
    m.waits.waitUntil(m.nowMs() + dtrDownMs);
    m.port.setDataTerminalReady(true);
    Heard heard;
    listen(m, m.nowMs() + afterDtrMs, noDeadline, heard, false);
    m.setUpDue = true;
    return true;
}

bool putOnHook(Modem& m) {
    // While it is hung up the modem counts as off hook: set-up lines a form
    // asks for meanwhile wait, and do not break into the guard times.
    if (m.line == ModemLine::onHook) m.line = ModemLine::offHookCommand;
    bool onHook = false;
    for (int i = 0; i < escapeTries && !onHook; ++i) onHook = hangUpRound(m);
    if (!onHook) {
        const std::optional<bool> carrierBefore = m.port.carrierDetected();
        dropDtr(m);
        // The last means: ATH hangs up a modem in command mode, which one
        // at &D2 is after DTR dropped.
        onHook = athConfirms(m, carrierBefore);
    }
    m.line = onHook ? ModemLine::onHook : ModemLine::mayBeOnline;
    m.unconfirmedShown = m.unconfirmedShown && !onHook;
    // A modem that did not answer may still send what it owes.
    m.replyOverdue = m.replyOverdue || !onHook;
    return onHook;
}

}  // namespace

bool leaveDataConnection(Modem& m) {
    bool onHook = false;
    keepingReply(m, [&] { onHook = putOnHook(m); });
    return onHook;
}

bool hangUpModem(Modem& m) {
    bool onHook = false;
    if (m.line != ModemLine::mayBeOnline) {
        m.s.modemCommand = "ATH";
        writeModemLine(m, "ATH");
        const std::int64_t limitMs = m.nowMs() + hangUpAnswerMs;
        while (!onHook && readModemReplyIfAny(m, limitMs)) onHook = confirmsHangUp(m.s.modemLine);
        m.line = onHook ? ModemLine::onHook : ModemLine::mayBeOnline;
    }
    if (!onHook) onHook = leaveDataConnection(m);
    modemPause(m);
    drainModemInput(m);
    return onHook;
}

void confirmOnHook(Modem& m) {
    if (m.line != ModemLine::onHook && !hangUpModem(m))
        throw ModemFailure("the modem did not confirm that it hung up", EBUSY);
}

void makeModemReady(Modem& m, ModemReports& reports) {
    confirmOnHook(m);
    if (m.setUpDue) initialiseModem(m, reports);
}

void initialiseWhenOnHook(Modem& m, ModemReports& reports) {
    if (m.line == ModemLine::onHook) {
        initialiseModem(m, reports);
    } else {
        m.setUpDue = true;
    }
}

}  // namespace telomira
