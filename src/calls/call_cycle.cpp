#include "calls/call_cycle.h"

#include <cstddef>
#include <cstdint>

#include "calls/call_steps.h"
#include "calls/cycle_texts.h"
#include "core/events.h"
#include "core/program.h"
#include "store/call_log.h"

namespace telomira {

void runCallCycle(Program& p, CallStep step) {
    for (;;) {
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
    s.messageDigits = s.sendPrivateCode == 2 ? s.privateCode : "";
    s.messageDigits += s.reminderMessages[static_cast<std::size_t>(s.reminderToSend)];
    if (s.reminderHashMode == 2) s.messageDigits += "#";
    appendToLog(p, p.dateText() + "\tN/A\t" + p.systemTime5() + "\t" + s.reminderLabel + "\t", false);
    emitEvent(p, plainEvent(s.reminderToSend == 6 ? EventName::powerFailure : EventName::reminder));
    runCallCycle(p, CallStep::dialPage);
}

}  // namespace telomira
