#include "core/program.h"

#include <algorithm>

#include "core/event_outlets.h"

namespace telomira {

Program::Program(Platform& p) : platform(p), outlets(std::make_unique<EventOutlets>()) {}

Program::~Program() = default;

namespace {

// How long a trapped key waits behind keystrokes that nobody reads.
constexpr std::int64_t heldKeyPatienceMs = 100;
// A wait that ends later than this past its time: the program stood still.
constexpr std::int64_t standStillMs = 250;

}  // namespace

bool Program::pumpInput() {
    moreKeysMayWait_ = false;
    bool tookIn = false;
    for (;;) {
        if (!heldKey_) {
            std::optional<KeyEvent> key = platform.keys.readKey();
            if (!key) break;
            tookIn = true;
            lastKeyMs_ = nowMs();
            if (!keyTraps.trapsKey(*key)) {
                keyTraps.accept(*key);
                continue;
            }
            heldKey_ = std::move(key);
            heldSinceMs_ = nowMs();
        }
        if (keyTraps.keyWaiting() && nowMs() - heldSinceMs_ < heldKeyPatienceMs) break;
        keyTraps.accept(*heldKey_);
        heldKey_.reset();
        moreKeysMayWait_ = true;
        tookIn = true;
        break;
    }
    for (StepInput* input : inputs_)
        if (input->takeIn(nowMs())) tookIn = true;
    return tookIn;
}

void Program::serviceStopRequest() {
    if (const int signal = platform.waiter.stopSignal(); signal != 0 && stopHandler) stopHandler(signal);
}

void Program::waitStep(std::int64_t deadlineMs) {
    // Whatever was taken in here may be what the caller waits for: the
    // kernel no longer holds it, so sleeping now would sleep past it.
    bool tookIn = pumpInput();
    serviceOutlets(*this);
    if (keyTraps.serviceTraps()) return;
    serviceStopRequest();
    if (tookIn || nowMs() >= deadlineMs || moreKeysMayWait_) return;
    if (beforePresent) beforePresent();
    platform.display.present(screen);
    // A held key waits for its patience to run out (or for the keys before
    // it to be taken, which only the caller can do): the keys behind it stay
    // unread, so they must not wake the wait again and again. An outlet's
    // next work (an event command's time limit) wakes the wait too.
    std::int64_t wakeMs = std::min(deadlineMs, outletsDeadlineMs(*this));
    for (const StepInput* input : inputs_) wakeMs = std::min(wakeMs, input->nextTakeInMs());
    if (heldKey_) wakeMs = std::min(wakeMs, heldSinceMs_ + heldKeyPatienceMs);
    const std::int64_t sinceMs = nowMs();
    platform.waiter.waitForInput(wakeMs, heldKey_ ? KeyWatch::ignore : KeyWatch::watch);
    if (nowMs() - std::max(wakeMs, sinceMs) > standStillMs) standStill_ = StandStill{sinceMs, nowMs()};
    pumpInput();
    serviceOutlets(*this);
    if (keyTraps.serviceTraps()) return;
    serviceStopRequest();
}

std::string Program::waitForKeyUntil(std::int64_t deadlineMs) {
    for (;;) {
        if (idleClosing()) return "\x1b";
        std::string key = keyTraps.pollKey();
        if (!key.empty() || nowMs() >= deadlineMs) return key;
        waitStep(keyWaitDeadline(deadlineMs));
    }
}

void Program::discardWaitingKeys() {
    if (heldKey_) {
        keyTraps.accept(*heldKey_);
        heldKey_.reset();
    }
    while (std::optional<KeyEvent> key = platform.keys.readKey()) {
        lastKeyMs_ = nowMs();
        keyTraps.accept(*key);
    }
    keyTraps.discardWaiting();
}

void Program::armIdleClose() {
    idleArmed_ = true;
    idleClosed_ = false;
    lastKeyMs_ = nowMs();
}

bool Program::disarmIdleClose() {
    const bool closed = idleClosed_;
    idleArmed_ = false;
    idleClosed_ = false;
    return closed;
}

bool Program::idleClosing() {
    if (idleArmed_ && nowMs() - lastKeyMs_ >= idleCloseMs) idleClosed_ = true;
    return idleClosed_;
}

std::int64_t Program::keyWaitDeadline(std::int64_t deadlineMs) const {
    return idleArmed_ && !idleClosed_ ? std::min(deadlineMs, lastKeyMs_ + idleCloseMs) : deadlineMs;
}

}  // namespace telomira
