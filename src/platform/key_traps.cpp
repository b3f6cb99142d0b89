/*
 * Sorts keystrokes into two paths: accept looks up the key's trap and either marks it pending or
 * queues the key text for pollKey. serviceTraps later runs the pending handlers in ascending trap
 * number, so accept itself calls none. Pending is a flag and not a count, so repeated presses
 * before the next serviceTraps merge into one run.
 */
#include "platform/key_traps.h"

namespace telomira {
namespace {

// Like the PC's keyboard buffer, a burst of keys nobody reads is bounded.
constexpr std::size_t bufferLimit = 64;
constexpr int firstFunctionKeyScan = 59;  // F1; F10 is 68

bool validTrap(int trap) { return trap >= 1 && trap <= KeyTraps::lastTrap; }

}  // namespace

void KeyTraps::reset() {
    traps_ = {};
    buffer_.clear();
}

void KeyTraps::defineKey(int trap, std::uint8_t shiftState, std::uint8_t scanCode) {
    if (trap < firstDefinedTrap || trap > lastTrap) return;
    traps_[trap].defined = true;
    traps_[trap].shiftState = shiftState;
    traps_[trap].scanCode = scanCode;
}

void KeyTraps::setHandler(int trap, std::function<void()> handler) {
    if (validTrap(trap)) traps_[trap].handler = std::move(handler);
}

void KeyTraps::trapOn(int trap) {
    if (validTrap(trap)) traps_[trap].on = true;
}

void KeyTraps::trapOff(int trap) {
    if (!validTrap(trap)) return;
    // A press still waiting for its handler is forgotten too, so it cannot run the handler later.
    traps_[trap].on = false;
    traps_[trap].pending = false;
}

bool KeyTraps::isOn(int trap) const { return validTrap(trap) && traps_[trap].on; }

int KeyTraps::trapFor(const KeyEvent& key) const {
    // Only a two-character text, a zero and then the scan code, can match a trap; 0 means no trap.
    if (key.text.size() != 2 || key.text[0] != '\0') return 0;
    auto scan = static_cast<std::uint8_t>(key.text[1]);
    // Scan code 68 gives 68 - 59 + 1 = trap 10. The shift state is not compared for these keys.
    if (scan >= firstFunctionKeyScan && scan < firstFunctionKeyScan + 10) return scan - firstFunctionKeyScan + 1;
    for (int t = firstDefinedTrap; t <= lastTrap; ++t)
        if (traps_[t].defined && traps_[t].scanCode == scan && traps_[t].shiftState == key.shiftState) return t;
    return 0;
}

bool KeyTraps::trapsKey(const KeyEvent& key) const {
    int trap = trapFor(key);
    return trap != 0 && traps_[trap].on;
}

void KeyTraps::accept(const KeyEvent& key) {
    int trap = trapFor(key);
    if (trap != 0 && traps_[trap].on) {
        // A press while the handler runs is dropped: no re-entry.
        if (!traps_[trap].running) traps_[trap].pending = true;
        return;
    }
    // When 64 keys are waiting, the new one is dropped and the older ones stay.
    if (buffer_.size() < bufferLimit) buffer_.push_back(key.text);
}

bool KeyTraps::serviceTraps() {
    bool ran = false;
    for (int t = 1; t <= lastTrap; ++t) {
        Trap& trap = traps_[t];
        if (!trap.pending || trap.running) continue;
        // Cleared before the handler is looked up, so a press on a trap without a handler is used
        // up.
        trap.pending = false;
        if (!trap.handler) continue;
        // The destructor clears running even when the handler throws; otherwise the trap would be
        // skipped from then on.
        struct RunningMark {
            Trap& trap;
            explicit RunningMark(Trap& tr) : trap(tr) { trap.running = true; }
            ~RunningMark() { trap.running = false; }
        } mark(trap);
        std::function<void()> handler = trap.handler;  // the handler may rebind its own trap
        handler();
        ran = true;
    }
    return ran;
}

std::string KeyTraps::pollKey() {
    if (buffer_.empty()) return "";
    std::string key = std::move(buffer_.front());
    buffer_.pop_front();
    return key;
}

}  // namespace telomira
