// Ring counting, the pick-up rules and the begin-dial delay during which
// further calls join the cycle.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "calls/call_events.h"
#include "calls/call_steps.h"
#include "calls/caller_decision.h"
#include "calls/cycle_texts.h"
#include "calls/line.h"
#include "calls/waiting_pages.h"
#include "core/caller_text.h"
#include "core/clock_texts.h"
#include "core/events.h"
#include "core/setting_values.h"
#include "core/status.h"
#include "core/text_values.h"
#include "modem/modem_commands.h"
#include "store/call_log.h"

namespace telomira {
namespace {

constexpr std::int64_t msPerSecond = 1000;
constexpr std::int64_t simulatedCallSeconds = 3;
const std::string waitingToDial = "Waiting to Dial          ";
const std::string callerIgnored = "Caller Ignored           ";
const std::string hangingUp = "Hanging Up on Caller     ";
const std::string callerHungUpOn = "Caller Hung Up On        ";
const std::string ringTimesUnknownNotice =
    "The program stood still while the rings came: their times are unknown, so the call is paged";
const std::string ringsMissedNotice =
    "A page was dialled while the call rang: not all its rings were heard, so the call is paged";
// In the ring count column of the entry that goes on with the page of a
// cycle after a later call of it was decided by its caller.
const std::string pageLabel = " *Page* ";

std::int64_t secondsFromNow(Line& line, std::int64_t seconds) { return line.nowMs() + seconds * msPerSecond; }

// The modem counts the call's rings (until `enough` holds, when given); the
// state keeps them, where the dial cycle, the log and the events read them.
// Also when the modem fails part way: the off-line report gives the rings
// counted so far.
void takeRings(Line& line, const std::function<bool(const Rings&)>& enough = {}) {
    State& s = line.s;
    const auto keep = [&s](const Rings& rings) {
        s.ringCount = rings.count;
        s.callerId = rings.callerId;
        s.ringTimesUnknown = rings.timesUnknown;
        s.ringsMissedWhileDialling = rings.ringsMissed;
    };
    try {
        keep(line.modem.countRings(enough));
    } catch (...) {
        keep(line.modem.ringsSoFar());
        throw;
    }
}

// A new "Waiting" entry in the middle of a cycle, for the next call.
void appendMidCycleEntry(Line& line) {
    if (line.s.callCount > 8) line.s.callNumberIndent = 2;
    line.s.clockText = formattedClock(line.clock);
    appendWaitingEntry(line.s, line.s.callCount + 1);
}

// Closes the current entry with a result that is not paged (the loop start
// shows it); a pick-up call's result is an event of its own.
void closeEntry(Line& line, const std::string& statusText, bool pickUpCall) {
    const std::string logText = trimRight(statusText);
    cutStatus(line.s, waitingToDial.size());
    appendStatus(line.s, statusText + line.s.lineBreak);
    appendToLog(line.log, logText, true);
    if (pickUpCall) line.events.emit(callEvent(line, EventName::pickUp, logText));
}

// Rings counted for the call: "Testing " and a made-up count for F5.
void countCallRings(Line& line) {
    State& s = line.s;
    cutStatus(s, 7);
    if (s.simulateRequest > 0) {
        s.callerId = {};  // a simulated call has no caller
        s.ringTimesUnknown = false;
        s.ringsMissedWhileDialling = false;
        appendStatus(s, "Testing ");
        line.waits.waitUntil(secondsFromNow(line, simulatedCallSeconds));
        s.ringCount = s.callCount + 1;
        s.deadline = secondsFromNow(line, simulatedCallSeconds);
    } else {
        appendStatus(s, "Checking");
        // A caller a hangup rule names is answered while it still rings.
        takeRings(line, [&line](const Rings& rings) { return hangUpRuleDecides(line, rings); });
    }
    cutStatus(s, 10);
    appendStatus(s, ringCountColumn(s.ringCount));
    // Who called, beside the entry, when the modem said; the screen shows
    // code page 437.
    if (std::string caller = shownCallerText(s.callerId); !caller.empty())
        markCurrentEntry(s, callerTextToCp437(caller));
}

// A one-ring call in pick-up code mode: does the line ring again within the
// window? Returns the next step when it did, nothing when the call goes on
// as any other.
std::optional<CallStep> watchForPickUpCode(Line& line) {
    State& s = line.s;
    // The window follows the end of the ring window, which the ring count
    // left in pickUpDeadline: when the rings came, not when they were read.
    s.pickUpDeadline += s.pickUpWindowSeconds * msPerSecond;
    const std::string watching = std::string(8, ' ') + "Checking for Pick Up Call";
    appendStatus(s, watching);
    // Only a ring that came within the window is the call-back, also when
    // a menu held the wait past its end; noise on the line is none. A modem that fails meanwhile
    // leaves it unknown whether the line rang again: the call goes on to
    // be paged, and the failure meets its cycle at the next step, which
    // keeps the page for after the recovery.
    bool callBack = false;
    try {
        line.waits.waitUntil(s.pickUpDeadline);
        callBack = line.modem.callItemWaiting() && line.modem.waitingItemArrivalMs() < s.pickUpDeadline;
    } catch (const ModemFailure&) {
        // Not known to have rung again: no call-back.
    }
    cutStatus(s, watching.size());
    if (!callBack) return std::nullopt;

    appendStatus(s, std::string(8, ' ') + "Pick Up Call Detected    " + s.lineBreak);
    line.events.emit(callEvent(line, EventName::pickUp, "Pick Up Call Detected"));
    s.callCount -= 1;
    appendLogRecord(line.log, callLogPrefix(line.log, s.callCount, s.callTime, printForm(s.ringCount)),
                    "Pick Up Call Detected");
    if (s.pendingCalls > 0) {
        // The ringing call-back is a call of its own; callCount is not
        // raised for it, so it is logged and sent one lower than its entry.
        appendMidCycleEntry(line);
        return CallStep::processNextCall;
    }
    takeRings(line);  // lets the call-back ring out
    return CallStep::done;
}

// A call of the cycle was not paged: when an earlier call of it waits to
// be paged, its page goes on in an entry of its own, with that page's call,
// rings, time and caller as they were recorded, at the time it was to go
// out; otherwise the cycle is over.
CallStep goOnWithEarlierPage(Line& line) {
    State& s = line.s;
    if (!s.cyclePage) return CallStep::done;
    const PageAfterFault& earlier = s.cyclePage->page;
    s.callTime = earlier.callTime;
    s.callerId = earlier.callerId;
    s.totalRings = earlier.totalRings;
    appendLabelledEntry(line, s.callCount, pageLabel, waitingToDial);
    appendToLog(line.log, callLogPrefix(line.log, s.callCount, systemTime5(line.clock), pageLabel), false);
    return CallStep::waitToRedial;
}

// The toll saver and assume tests of a call waiting to dial: the next step
// when the call is taken as a pick-up call.
std::optional<CallStep> pickUpByCount(Line& line) {
    State& s = line.s;
    if (s.ringCount < 4 && s.pickUpMode == PickUpMode::tollSaver && s.callCount > 1 && s.pendingCalls == 0) {
        closeEntry(line, "Pick Up Call Pending     ", true);
        return goOnWithEarlierPage(line);
    }
    if (s.pickUpsToIgnore > 0 && s.pendingCalls < 1) {
        closeEntry(line, "Pick up Call - Ignored   ", true);
        s.callCount -= 1;
        s.pickUpsToIgnore -= 1;
        return goOnWithEarlierPage(line);
    }
    return std::nullopt;
}

// A pick-up call named by a rule, as the pick-up mode takes its pick-up
// calls: pending in toll saver mode, ignored in assume mode (one fewer
// still to ignore), detected otherwise; only pending calls keep their count.
void closeAsPickUp(Line& line) {
    State& s = line.s;
    if (s.pickUpMode == PickUpMode::tollSaver) return closeEntry(line, "Pick Up Call Pending     ", true);
    const bool assume = s.pickUpMode == PickUpMode::assume;
    closeEntry(line, assume ? "Pick up Call - Ignored   " : "Pick Up Call Detected    ", true);
    s.callCount -= 1;
    if (assume && s.pickUpsToIgnore > 0) s.pickUpsToIgnore -= 1;
}

// A caller a hangup rule names: its call answered and dropped. A modem that
// did not take the line leaves the call ringing, not paged: ignored, and
// said. The hang-up's pause takes the deadline register; the begin-dial
// delay of a cycle the call joined keeps its end.
void hangUpOnCaller(Line& line) {
    State& s = line.s;
    const std::int64_t delayEnd = s.deadline;
    const bool answered = line.modem.answerAndHangUp();
    s.deadline = delayEnd;
    closeEntry(line, answered ? callerHungUpOn : callerIgnored, false);
    if (!answered)
        addIndentedNotice(s, "The modem did not take the line off hook (ATH1): call " + std::to_string(s.callCount) +
                                 " was ignored, not hung up on");
}

// A hangup rule that could tell only once the count was over (one ring
// without caller ID) finds the caller gone: there is no call to answer, and
// the line is not taken; the call is ignored.
CallerAction actionTaken(const Line& line, CallerAction action) {
    const bool rangOut =
        action == CallerAction::hangUp && !hangUpRuleDecides(line, Rings{line.s.ringCount, line.s.callerId});
    return rangOut ? CallerAction::ignore : action;
}

// A call a rule keeps from being paged; an earlier call of the cycle is
// still paged.
CallStep closeDecidedCall(Line& line, CallerAction action) {
    if (action == CallerAction::ignore)
        closeEntry(line, callerIgnored, false);
    else if (action == CallerAction::hangUp)
        hangUpOnCaller(line);
    else
        closeAsPickUp(line);
    return goOnWithEarlierPage(line);
}

// A call that rings while a reminder waits for its retry is no part of the
// reminder's page: it begins a cycle of its own, and the reminder waits
// meanwhile (in the pending file too), to go out once the call's cycle is
// over and its retry is due.
void takeCallBeforeReminder(Line& line) {
    State& s = line.s;
    setCyclePageAside(line);
    s.reminderToSend = 0;
    s.messageDigits.clear();
    s.retriesLeft = s.retryCount;
    if (!isOn(s.rotationMode)) s.currentNumber = 0;
    beginCall(line);
}

}  // namespace

CallStep processNextCall(Line& line) {
    State& s = line.s;
    // A call rung while a menu was open came when its first ring did.
    s.callTime = systemTime5At(line.clock, s.simulateRequest > 0 ? line.nowMs() : line.modem.waitingItemArrivalMs());
    countCallRings(line);
    // A rule of the callers file decides the call; the pick-up rules of the
    // rings decide the calls no rule matched and those a rule pages as usual.
    const std::optional<CallerRule> rule = callerRuleFor(line);
    Event call = callEvent(line, EventName::call);
    addDecision(line, call, rule);
    line.events.emit(std::move(call));
    const bool pickUpTests = !rule || rule->action == CallerAction::page;
    // Rings whose times are unknown may be of more than one call, and a
    // count a dial cut short says too few: such a call is paged, never taken
    // for a pick-up call by its rings.
    const bool ringTests = pickUpTests && !s.ringTimesUnknown && !s.ringsMissedWhileDialling;
    if (pickUpTests && s.ringTimesUnknown) addIndentedNotice(s, ringTimesUnknownNotice);
    if (pickUpTests && !s.ringTimesUnknown && s.ringsMissedWhileDialling) addIndentedNotice(s, ringsMissedNotice);
    if (ringTests && s.ringCount == 1 && s.pickUpMode == PickUpMode::pickUpCode) {
        if (auto next = watchForPickUpCode(line)) return *next;
    }
    const bool paged = pickUpTests || rule->action == CallerAction::pageAlways;
    if (paged) s.totalRings += s.ringCount;
    const CallerAction action = paged ? CallerAction::page : actionTaken(line, rule->action);
    appendStatus(s, std::string(8, ' ') + (action == CallerAction::hangUp ? hangingUp : waitingToDial));
    appendToLog(line.log, callLogPrefix(line.log, s.callCount, s.callTime, printForm(s.ringCount)), false);

    if (!paged) return closeDecidedCall(line, action);
    if (ringTests) {
        if (auto next = pickUpByCount(line)) return *next;
    }
    return CallStep::waitToDial;
}

std::int64_t dialDelayEnd(const Line& line, bool restartDelay) {
    const State& s = line.s;
    const bool restart = restartDelay && s.dialStartMode == DialStartMode::afterEachCall && s.simulateRequest == 0;
    return restart ? line.nowMs() + s.beginDialDelay * msPerSecond : s.deadline;
}

void beginCall(Line& line) {
    State& s = line.s;
    s.callCount += 1;
    s.totalRings = 0;
    s.ringCount = 0;
    s.deadline = secondsFromNow(line, s.beginDialDelay);
}

CallStep waitToDial(Line& line, bool restartDelay) {
    State& s = line.s;
    s.deadline = dialDelayEnd(line, restartDelay);
    s.newCallFlag = 0;
    // A call that rang while a menu held the wait past its end is still
    // waiting: it joins the cycle rather than being read out by the dial.
    while ((line.nowMs() < s.deadline || line.modem.modemInputWaiting()) && s.newCallFlag == 0) {
        if (!line.modem.modemInputWaiting()) {
            line.waits.waitStep(s.deadline);
            continue;
        }
        // Another call has started: it joins this cycle.
        cutStatus(s, waitingToDial.size());
        appendStatus(s, "Processing Another Call" + s.lineBreak);
        s.simulateRequest = 0;
        appendToLog(line.log, "Processing Another Call", true);
        appendMidCycleEntry(line);
        if (s.reminderToSend > 0) {
            takeCallBeforeReminder(line);
        } else {
            s.callCount += 1;
            if (s.dialStartMode == DialStartMode::afterEachCall) {
                if (s.pendingCalls == 0) s.pendingCalls = 1;
                if (isOn(s.rotationMode)) s.pendingCalls += 1;
            }
        }
        s.newCallFlag = 1;
    }
    return s.newCallFlag > 0 ? CallStep::processNextCall : CallStep::dialCycle;
}

}  // namespace telomira
