// The program: its state, the virtual screen, the key traps, the outlets of
// the events and the platform services, plus the one wait that every
// waiting loop of the program goes through. The screens are free functions
// taking the Program (ui/); the watched line (calls/line.h: the modem, the
// call log, the call handling) waits through it and hands its events to its
// outlets, and app/ builds the two together (app/station.h); the run
// itself (start-up, restarts, the end) is app/run.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock_texts.h"
#include "core/events.h"
#include "core/options.h"
#include "core/state.h"
#include "core/step_waits.h"
#include "platform/key_traps.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace telomira {

struct EventOutlets;

class Program : public StepWaits, public EventSink {
public:
    explicit Program(Platform& platform);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // One step boundary: reads the keys and the serial input that arrived,
    // runs the handlers of trapped keys, looks after the event outlets, and
    // otherwise blocks until input arrives or the monotonic clock reaches
    // the deadline. Callers loop on their own condition around it; it never
    // spins.
    void waitStep(std::int64_t deadlineMs) override;
    void waitSeconds(double seconds) { waitUntil(nowMs() + static_cast<std::int64_t>(seconds * 1000.0)); }
    // The next keystroke from the keyboard buffer, waiting for it.
    std::string waitForKey() { return waitForKeyUntil(noDeadline); }
    // The same, or "" once the monotonic clock has reached the deadline.
    // ESC once the idle limit closes the screens (below).
    std::string waitForKeyUntil(std::int64_t deadlineMs);
    // Input every step of the wait takes in besides the keys (the modem's
    // channel, which app/ registers), so that a wait never sleeps on what
    // has arrived already. The input outlives the Program's waits.
    void takeInAtEveryStep(StepInput& input) { inputs_.push_back(&input); }
    // The event to the outlets (emitEvent).
    void emit(Event event) override { emitEvent(*this, std::move(event)); }
    // Discards every keystroke waiting: those in the keyboard buffer and
    // those the terminal holds that were not read yet (the rest of a burst,
    // a held key's repeats). Trapped keys among them still reach their traps.
    void discardWaitingKeys();

    // The idle limit of the screens opened over the watch (the menus, their
    // forms and notices): while armed, once no key has come for
    // idleCloseMs, every key awaited reads as ESC until it is disarmed, so
    // each screen open closes as its ESC would and the watch goes on. Any
    // key restarts the time.
    static constexpr std::int64_t idleCloseMs = 5 * 60 * 1000;
    void armIdleClose();
    // True when the limit closed the screens while it was armed.
    bool disarmIdleClose();
    // True from the moment the limit passed while armed; key readers then
    // take ESC.
    bool idleClosing();
    // The deadline a key reader waits until: the earlier of its own and the
    // idle limit's.
    std::int64_t keyWaitDeadline(std::int64_t deadlineMs) const;

    std::int64_t nowMs() const override { return platform.clock.monotonicMs(); }
    LocalTime localTime() const { return platform.clock.localTime(); }
    // The clock's texts (core/clock_texts.h) on the platform's clock.
    std::string dateText() const { return telomira::dateText(platform.clock); }
    std::string timeText() const { return telomira::timeText(platform.clock); }
    std::string systemTime5() const { return telomira::systemTime5(platform.clock); }
    std::string systemTime5At(std::int64_t monotonicMs) const {
        return telomira::systemTime5At(platform.clock, monotonicMs);
    }
    double secondsSinceMidnight() const { return telomira::secondsSinceMidnight(platform.clock); }

    Platform& platform;
    State s;
    Screen screen;
    KeyTraps keyTraps;
    // The command line's extras and the outlets of the events; both outlive
    // restarts. The outlets are held by pointer so that only the code that
    // hands events on or looks after the outlets sees their classes
    // (core/event_outlets.h).
    Options options;
    const std::unique_ptr<EventOutlets> outlets;
    // Runs at a step boundary once a signal asked the program to end
    // (SIGTERM, SIGHUP, SIGINT), with the signal; the run installs it.
    std::function<void(int signal)> stopHandler;
    // Runs at a step of the wait just before the picture is presented; the
    // UI puts its painting of the status panel here (core draws nothing).
    std::function<void()> beforePresent;

private:
    // Takes in the keys and serial bytes that arrived; true when anything
    // new was taken in.
    bool pumpInput();
    void serviceStopRequest();

    std::vector<StepInput*> inputs_;

    bool idleArmed_ = false;
    bool idleClosed_ = false;
    std::int64_t lastKeyMs_ = 0;

    // Keys keep their order: a trapped key read behind keystrokes nobody
    // has taken yet is held until they are taken (or, on a screen that
    // reads no keys, for a moment), and only one trapped key is read per
    // step, so a burst of arrows is seen arrow by arrow.
    std::optional<KeyEvent> heldKey_;
    std::int64_t heldSinceMs_ = 0;
    bool moreKeysMayWait_ = false;
};

}  // namespace telomira
