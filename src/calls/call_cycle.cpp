#include "calls/call_cycle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "calls/call_events.h"
#include "calls/call_steps.h"
#include "calls/cycle_texts.h"
#include "calls/line.h"
#include "calls/waiting_pages.h"
#include "core/clock_texts.h"
#include "core/events.h"
#include "core/setting_values.h"
#include "core/status.h"
#include "core/text_values.h"
#include "core/wall_time.h"
#include "modem/modem.h"
#include "platform/platform_error.h"
#include "store/call_log.h"

namespace telomira {

namespace {

// Shown in the ring count column of the entry and the log line of a page
// sent once more, as " *Retry*" is for a retry.
const std::string againLabel = " *Again*";
const std::string againStateText = "Paging Again: Modem Fault";
const std::string restartStateText = "Paging Again: Restarted  ";
const std::string setAsideStateText = "Paging Again: After Call ";
const std::string tooOldText = "Not Sent: Over 24 Hours  ";
const std::string cutText = "Modem Fault: Will Page Again";

// The cycle failed with a page to send: the page as last recorded (not the
// call whose rings were being counted, not a number already paged) is kept
// for pageAgain, which goes on with the entry it was to be dialled at, and
// it stays in the pending file meanwhile. The attempt's fate is an event.
void keepCutPage(Line& line) {
    State& s = line.s;
    if (!s.cyclePage) return;
    s.pageAfterFault = s.cyclePage->page;
    const Long entry = s.pageAfterFault->currentNumber;
    const std::string number = entry >= 1 && entry <= 5 ? s.phoneNumbers[static_cast<std::size_t>(entry)][0] : "";
    Event event = pageEvent(*s.pageAfterFault, EventName::pageFailed, number, cutText);
    event.sentAgain = true;
    line.events.emit(std::move(event));
}

// A page kept this long (from its call, or from when its reminder fell
// due) is not sent any more.
// A page whose age cannot be known is sent.
bool overAgeLimit(const Line& line) {
    const std::optional<std::int64_t>& since = line.s.cyclePageSinceMs;
    return since && *since != State::ageUnknownMs && line.nowMs() - *since > lastRunPageLimitMs;
}

// The restored page is too old: its entry and log line say so, with an
// event, and it waits no more.
void giveUpTooOld(Line& line) {
    State& s = line.s;
    cutStatus(s, tooOldText.size());
    appendStatus(s, tooOldText + s.lineBreak);
    appendToLog(line.log, tooOldText, true);
    line.events.emit(pageGivenUpEvent(line, "", tooOldText));
    recordNoCyclePage(line);
}

// The page kept for sending once more goes back into the state, with an
// entry and a log line of its own (" *Again*"), looking like the page's
// first attempt. False when there is none.
bool restoreKeptPage(Line& line, const std::string& stateText) {
    State& s = line.s;
    if (!s.pageAfterFault) return false;
    restorePage(s, *s.pageAfterFault);
    s.pageAfterFault.reset();

    const bool call = s.reminderToSend < 1;
    // The ring counting arms the off-line recovery for a call's whole cycle;
    // the call sent again gets it too, so a second fault is recovered from.
    if (call) line.modem.arm(ErrorWindow::modemOffline);
    // A reminder has no call number of its own: its entry shows the number
    // of the call to come.
    const Long shown = call ? s.callCount : s.callCount + 1;
    s.callNumberIndent = static_cast<Int>(shown > 9 ? 4 : 5);
    appendLabelledEntry(line, shown, againLabel, stateText);
    const std::string number = call ? printForm(s.callCount) : "N/A";
    appendToLog(line.log,
                dateText(line.clock) + "\t" + number + "\t" + systemTime5(line.clock) + "\t" + againLabel + "\t",
                false);
    return true;
}

// A page from the last run (or one set aside for a call) put back by
// restoreKeptPage, sent or, too old, given up. The page keeps its own call
// number; the run's own counting goes on from where it was, with the calls
// that joined the cycle (after a start, the next call is the first; after a
// modem fault the recovery starts it anew, and the page kept for once more
// is still the last run's).
void sendLastRunPage(Line& line, Long runsCallCount, bool tooOld) {
    State& s = line.s;
    const Long pageCallCount = s.callCount;
    try {
        if (tooOld)
            giveUpTooOld(line);
        else
            runCallCycle(line, CallStep::dialPage);
    } catch (...) {
        s.keptPageFromLastRun = s.pageAfterFault.has_value();
        throw;
    }
    s.callCount = runsCallCount + (s.callCount - pageCallCount);
}

// A reminder's digits (6: the power-failure page's) as the settings and
// the reminders hold them now: the private code when it is on, the
// reminder's message, "#" when the reminders end with one.
std::string reminderDigits(const State& s, Long reminder) {
    std::string digits = isOn(s.sendPrivateCode) ? s.privateCode : "";
    digits += s.reminderMessages[static_cast<std::size_t>(reminder)];
    if (isOn(s.reminderHashMode)) digits += "#";
    return digits;
}

}  // namespace

void runCallCycle(Line& line, CallStep step) {
    // From the begin-dial delay on, the cycle has a page to send.
    bool pageToSend = false;
    try {
        for (;;) {
            pageToSend = pageToSend || (step != CallStep::processNextCall && step != CallStep::done);
            if (pageToSend) recordCyclePage(line, step);
            switch (step) {
            case CallStep::processNextCall: step = processNextCall(line); break;
            case CallStep::waitToDial: step = waitToDial(line, true); break;
            case CallStep::waitToRedial: step = waitToDial(line, false); break;
            case CallStep::dialCycle: step = dialCycle(line, true); break;
            case CallStep::dialPage: step = dialCycle(line, false); break;
            case CallStep::dialAttempt: step = dialAttempt(line); break;
            case CallStep::retryOrGiveUp: step = retryOrGiveUp(line); break;
            case CallStep::hangUpAndNext: step = hangUpAndNext(line); break;
            case CallStep::finishCycle: step = finishCycle(line); break;
            case CallStep::done: return;
            }
        }
    } catch (const PlatformError&) {
        if (pageToSend) keepCutPage(line);
        throw;
    }
}

void startCall(Line& line) {
    beginCall(line);
    runCallCycle(line, CallStep::processNextCall);
}

void sendReminder(Line& line) {
    State& s = line.s;
    if (s.reminderToSend < 1 || s.reminderToSend > 6) return;
    s.messageDigits = reminderDigits(s, s.reminderToSend);
    appendToLog(line.log, dateText(line.clock) + "\tN/A\t" + systemTime5(line.clock) + "\t" + s.reminderLabel + "\t",
                false);
    line.events.emit(plainEvent(s.reminderToSend == 6 ? EventName::powerFailure : EventName::reminder));
    runCallCycle(line, CallStep::dialPage);
}

void pageAgain(Line& line) {
    State& s = line.s;
    if (!s.pageAfterFault) return;
    const bool fromLastRun = std::exchange(s.keptPageFromLastRun, false);
    const bool tooOld = overAgeLimit(line);
    const Long runsCallCount = s.callCount;
    restoreKeptPage(line, tooOld ? tooOldText : againStateText);
    if (fromLastRun) return sendLastRunPage(line, runsCallCount, tooOld);
    if (tooOld) return giveUpTooOld(line);
    // The run's calls go on from the call paged again.
    runCallCycle(line, CallStep::dialPage);
}

void pageFromLastRun(Line& line) {
    State& s = line.s;
    if (s.pagesFromLastRun.empty()) return;
    const WaitingPage waiting = takeLastRunPageDue(line);
    s.pageAfterFault = waiting.page;
    // What the file says a reminder's digits were never reaches the modem:
    // it gets the digits that reminder has now.
    if (waiting.page.reminderToSend > 0)
        s.pageAfterFault->messageDigits = reminderDigits(s, waiting.page.reminderToSend);
    s.cyclePageSinceMs = waiting.callAtMs.value_or(State::ageUnknownMs);
    const bool tooOld = overAgeLimit(line);
    const Long runsCallCount = s.callCount;
    restoreKeptPage(line, tooOld ? tooOldText : waiting.setAside ? setAsideStateText : restartStateText);
    sendLastRunPage(line, runsCallCount, tooOld);
}

}  // namespace telomira
