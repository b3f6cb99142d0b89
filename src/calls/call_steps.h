// The steps of a call cycle and the loop that runs them. Every step does its
// work and names the step that follows; the loop runs them one after the
// other, so queued calls and retries never nest and a long day of busy
// numbers keeps the stack flat. Used only inside the call handling.
#pragma once

#include <cstdint>

namespace telomira {

class Line;

enum class CallStep {
    processNextCall,  // count the rings of a call and apply the pick-up rules
    waitToDial,       // the begin-dial delay, restarted for each call in mode 1
    waitToRedial,     // the same wait entered at its second step (retry time set)
    dialCycle,        // choose the entry to dial, after a call or a retry wait
    dialPage,         // the same for a reminder page: its message is already built
    dialAttempt,      // one dial command and its result
    retryOrGiveUp,    // a failed attempt: retry entry, skip or give up
    hangUpAndNext,    // hang up, then the next selected entry or the end
    finishCycle,      // the closing result text and the assume-mode counters
    done,             // back to the loop start
};

// Runs the steps from `first` until one leads back to the loop start. A
// failure that ends the cycle once it has a page to send (a call past the
// pick-up rules, a reminder) keeps that page in pageAfterFault, to be sent
// once more after the recovery, after every fault again, until it goes out
// or is too old to send.
void runCallCycle(Line& line, CallStep first);

// The pick-up side (pickup.cpp).
// A call that begins a cycle: the next call number, its own begin-dial delay.
void beginCall(Line& line);
CallStep processNextCall(Line& line);
CallStep waitToDial(Line& line, bool restartDelay);
// The deadline that waitToDial waits for, entered now.
std::int64_t dialDelayEnd(const Line& line, bool restartDelay);

// The dialing side (dialer.cpp).
CallStep dialCycle(Line& line, bool fromCall);
CallStep dialAttempt(Line& line);
CallStep retryOrGiveUp(Line& line);
CallStep hangUpAndNext(Line& line);
CallStep finishCycle(Line& line);

}  // namespace telomira
