#include "calls/call_cycle.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "calls/call_events.h"
#include "calls/call_steps.h"
#include "calls/cycle_texts.h"
#include "calls/waiting_pages.h"
#include "core/events.h"
#include "core/program.h"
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
const std::string tooOldText = "Not Sent: Over 24 Hours  ";

// The cycle failed with a page to send. The first time it is kept for
// pageAgain (which goes on with the entry that was being dialled); the
// second time it is lost, and the next cycle starts from the first entry
// again unless the entries are dialled in rotation.
void keepCutPage(Program& p, bool secondAttempt) {
    State& s = p.s;
    if (secondAttempt) {
        if (!isOn(s.rotationMode)) s.currentNumber = 0;
        recordNoCyclePage(p);
        return;
    }
    s.pageAfterFault = PageAfterFault{s.callCount,     s.totalRings,      s.ringCount, s.callTime,     s.reminderToSend,
                                      s.messageDigits, s.simulateRequest, s.callerId,  s.currentNumber};
}

// The page kept for sending once more goes back into the state, with an
// entry and a log line of its own (" *Again*"), looking like the page's
// first attempt. False when there is none.
bool restoreKeptPage(Program& p, const std::string& stateText) {
    State& s = p.s;
    if (!s.pageAfterFault) return false;
    const PageAfterFault page = *s.pageAfterFault;
    s.pageAfterFault.reset();
    s.callCount = page.callCount;
    s.totalRings = page.totalRings;
    s.ringCount = page.ringCount;
    s.callTime = page.callTime;
    s.reminderToSend = page.reminderToSend;
    s.messageDigits = page.messageDigits;
    s.simulateRequest = page.simulateRequest;
    s.callerId = page.callerId;
    s.currentNumber = page.currentNumber;
    s.callNumberText = std::to_string(s.callCount);
    s.totalRingsText = std::to_string(s.totalRings);

    const bool call = s.reminderToSend < 1;
    // The ring counting arms the off-line recovery for a call's whole cycle;
    // the call sent again gets it too, so a second fault is recovered from.
    if (call) modemOf(p).armed = ErrorWindow::modemOffline;
    // A reminder has no call number of its own: its entry shows the number
    // of the call to come.
    const Long shown = call ? s.callCount : s.callCount + 1;
    s.callNumberIndent = static_cast<Int>(shown > 9 ? 4 : 5);
    appendLabelledEntry(p, shown, againLabel, stateText);
    const std::string number = call ? printForm(s.callCount) : "N/A";
    appendToLog(p, p.dateText() + "\t" + number + "\t" + p.systemTime5() + "\t" + againLabel + "\t", false);
    return true;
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

void runCallCycle(Program& p, CallStep step, bool secondAttempt) {
    // From the begin-dial delay on, the cycle has a page to send.
    bool pageToSend = false;
    try {
        for (;;) {
            pageToSend = pageToSend || (step != CallStep::processNextCall && step != CallStep::done);
            if (pageToSend) recordCyclePage(p, step);
            switch (step) {
                case CallStep::processNextCall: step = processNextCall(p); break;
                case CallStep::waitToDial: step = waitToDial(p, true); break;
                case CallStep::waitToRedial: step = waitToDial(p, false); break;
                case CallStep::dialCycle: step = dialCycle(p, true); break;
                case CallStep::dialPage: step = dialCycle(p, false); break;
                case CallStep::dialAttempt: step = dialAttempt(p); break;
                case CallStep::retryOrGiveUp: step = retryOrGiveUp(p); break;
                case CallStep::hangUpAndNext: step = hangUpAndNext(p); break;
                case CallStep::finishCycle: step = finishCycle(p); break;
                case CallStep::done: return;
            }
        }
    } catch (const PlatformError&) {
        if (pageToSend) keepCutPage(p, secondAttempt);
        throw;
    }
}

void startCall(Program& p) {
    State& s = p.s;
    s.callCount += 1;
    s.totalRings = 0;
    s.ringCount = 0;
    s.deadline = p.nowMs() + static_cast<std::int64_t>(s.beginDialDelay) * 1000;
    runCallCycle(p, CallStep::processNextCall);
}

void sendReminder(Program& p) {
    State& s = p.s;
    if (s.reminderToSend < 1 || s.reminderToSend > 6) return;
    s.messageDigits = reminderDigits(s, s.reminderToSend);
    appendToLog(p, p.dateText() + "\tN/A\t" + p.systemTime5() + "\t" + s.reminderLabel + "\t", false);
    emitEvent(p, plainEvent(s.reminderToSend == 6 ? EventName::powerFailure : EventName::reminder));
    runCallCycle(p, CallStep::dialPage);
}

void pageAgain(Program& p) {
    if (restoreKeptPage(p, againStateText)) runCallCycle(p, CallStep::dialPage, true);
}

void pageFromLastRun(Program& p) {
    State& s = p.s;
    if (s.pagesFromLastRun.empty()) return;
    const WaitingPage waiting = s.pagesFromLastRun.front();
    s.pagesFromLastRun.erase(s.pagesFromLastRun.begin());
    s.pageAfterFault = waiting.page;
    // What the file says a reminder's digits were never reaches the modem:
    // it gets the digits that reminder has now.
    if (waiting.page.reminderToSend > 0)
        s.pageAfterFault->messageDigits = reminderDigits(s, waiting.page.reminderToSend);
    s.cyclePageSinceSeconds = waiting.callAtSeconds;
    const bool tooOld = epochSecondsOf(p.localTime()) - waiting.callAtSeconds > lastRunPageLimitSeconds;
    restoreKeptPage(p, tooOld ? tooOldText : restartStateText);
    // A modem fault in this attempt still leaves it one more attempt.
    if (!tooOld) return runCallCycle(p, CallStep::dialPage);
    cutStatus(p.s, tooOldText.size());
    appendStatus(p.s, tooOldText + s.lineBreak);
    appendToLog(p, tooOldText, true);
    emitEvent(p, pageGivenUpEvent(p, "", tooOldText));
    recordNoCyclePage(p);
}

}  // namespace telomira
