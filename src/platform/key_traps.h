// The key trap table and the keyboard buffer. Traps 1 to 10 are F1 to F10;
// traps 15 to 24 are keys the program defines as (shift state, scan code).
// A key whose trap is on never reaches pollKey: it is remembered and its
// handler runs at the next step boundary (serviceTraps), to completion.
// A handler is not entered again while it runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace telomira {

class KeyTraps {
public:
    static constexpr int firstDefinedTrap = 15;
    static constexpr int lastTrap = 24;

    // Forgets every trap, handler and waiting key.
    void reset();
    // Defines trap 15-24 as the key with this shift state and scan code.
    void defineKey(int trap, std::uint8_t shiftState, std::uint8_t scanCode);
    void setHandler(int trap, std::function<void()> handler);
    void trapOn(int trap);
    void trapOff(int trap);
    bool isOn(int trap) const;
    // A keystroke from the key source: trapped keys are marked for their
    // handler, all others join the keyboard buffer.
    void accept(const KeyEvent& key);
    // True when the key would go to a trap that is on.
    bool trapsKey(const KeyEvent& key) const;
    // Runs the handlers of trapped keys; true when one ran.
    bool serviceTraps();
    // The next buffered keystroke, or "" when none is waiting.
    std::string pollKey();
    bool keyWaiting() const { return !buffer_.empty(); }
    void discardWaiting() { buffer_.clear(); }

private:
    struct Trap {
        bool defined = false;
        bool on = false;
        bool pending = false;
        bool running = false;
        std::uint8_t shiftState = 0;
        std::uint8_t scanCode = 0;
        std::function<void()> handler;
    };
    int trapFor(const KeyEvent& key) const;

    std::array<Trap, lastTrap + 1> traps_{};
    std::deque<std::string> buffer_;
};

}  // namespace telomira
