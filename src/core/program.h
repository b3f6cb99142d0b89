// The program: its state, the virtual screen, the key traps, the modem
// channel and the platform services, plus the one wait that every waiting
// loop of the program goes through. The procedures of the subsystems are
// free functions taking the Program (store/, modem/, calls/, ui/, app/);
// the run itself (start-up, restarts, the end) is app/run.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/caller_rules.h"
#include "core/event_outlets.h"
#include "core/options.h"
#include "core/state.h"
#include "platform/key_traps.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/serial_channel.h"

namespace telomira {

// The error-trap window armed at a time (at most one).
enum class ErrorWindow { none, modemError, modemOffline };

class Program {
public:
    explicit Program(Platform& platform);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // One step boundary: reads the keys and the serial input that arrived,
    // runs the handlers of trapped keys, looks after the event outlets, and
    // otherwise blocks until input arrives or the monotonic clock reaches
    // the deadline. Callers loop on their own condition around it; it never
    // spins.
    void waitStep(std::int64_t deadlineMs);
    // Waits with the traps live until the deadline has passed.
    void waitUntil(std::int64_t deadlineMs);
    void waitSeconds(double seconds) { waitUntil(nowMs() + static_cast<std::int64_t>(seconds * 1000.0)); }
    // The next keystroke from the keyboard buffer, waiting for it.
    std::string waitForKey() { return waitForKeyUntil(noDeadline); }
    // The same, or "" once the monotonic clock has reached the deadline.
    std::string waitForKeyUntil(std::int64_t deadlineMs);

    std::int64_t nowMs() const { return platform.clock.monotonicMs(); }
    LocalTime localTime() const { return platform.clock.localTime(); }
    // "MM-DD-YYYY", "HH:MM:SS", and the first five characters of the latter.
    std::string dateText() const;
    std::string timeText() const;
    std::string systemTime5() const { return timeText().substr(0, 5); }
    double secondsSinceMidnight() const;

    Platform& platform;
    State s;
    Screen screen;
    KeyTraps keyTraps;
    SerialChannel serial;
    ErrorWindow armed = ErrorWindow::none;
    // The command line's extras and the outlets of the events; both outlive
    // restarts.
    Options options;
    EventOutlets outlets;
    // The rules of the callers file in force (--callers); they outlive
    // restarts, and the file is read again only when it changed.
    CallerRules callerRules;
    // Runs at a step boundary once a signal asked the program to end
    // (SIGTERM, SIGHUP, SIGINT), with the signal; the run installs it.
    std::function<void(int signal)> stopHandler;

private:
    // Takes in the keys and serial bytes that arrived; true when anything
    // new was taken in.
    bool pumpInput();
    void serviceStopRequest();

    // Keys keep their order: a trapped key read behind keystrokes nobody
    // has taken yet is held until they are taken (or, on a screen that
    // reads no keys, for a moment), and only one trapped key is read per
    // step, so a burst of arrows is seen arrow by arrow.
    std::optional<KeyEvent> heldKey_;
    std::int64_t heldSinceMs_ = 0;
    bool moreKeysMayWait_ = false;
};

}  // namespace telomira
