// The system log (--syslog): the program's life as a daemon tells it, a
// line each: started (the directory and the modem's device), the watch of
// the line stopped (a warning, said again every stillStoppedEveryMs while
// it lasts) and resumed, the modem off line (with the reason) and back,
// every call (its rings, the caller when known, what the callers file
// decided, a pick-up call's result), every page sent or failed (a page
// given up as an error), ended (the exit status or the error). The ident
// is "telomira" unless --syslog-ident names another (one per phone line).
//
// The device is known once start-up has opened the modem, so the started
// line waits for that (at most startLineWaitMs, and never behind another
// line). The outlet asks the modem's owner where the modem is (modemDevice,
// which app/ sets); core itself knows no modem. Two budgets keep the log
// from being flooded without one kind of line crowding out the other: the
// program's own state (the watch, the modem) at most faultLinesPerMinute
// lines in any minute, calls and pages at most callLinesPerMinute; the next
// line of a budget that gets through says how many were left out. The
// ended line is always written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/event_outlet.h"

namespace telomira {

// At most `perMinute` lines in any minute; counts the lines left out.
class LineBudget {
public:
    explicit LineBudget(std::size_t perMinute) : perMinute_(perMinute) {}
    // True when a line may go at nowMs, always when it must (and counts
    // it); otherwise it is counted as left out.
    bool allows(std::int64_t nowMs, bool always = false);
    // The lines left out before this one, to be said with it; resets.
    std::size_t takeLeftOut();

private:
    std::size_t perMinute_;
    std::deque<std::int64_t> recentMs_;
    std::size_t leftOut_ = 0;
};

// Where the modem is, as the started line names it.
struct ModemDevice {
    std::string path;  // the device the last open named, or would name
    bool open = false;
};

class SystemLogOutlet : public EventOutlet {
public:
    static constexpr std::size_t faultLinesPerMinute = 5;
    static constexpr std::size_t callLinesPerMinute = 10;
    static constexpr std::int64_t startLineWaitMs = 10'000;
    static constexpr std::int64_t stillStoppedEveryMs = 30 * 60'000;

    SystemLogOutlet() : EventOutlet("System log: ") {}
    bool switchedOn(const Options& options) const override { return options.systemLog; }
    void take(Program& p, const Event& event) override;
    // Writes the started line once the modem is open or the wait is over,
    // and says again that the line is not watched.
    void service(Program& p) override;
    std::int64_t deadlineMs() const override;

    // The modem's device; without it the modem counts as not yet open.
    std::function<ModemDevice()> modemDevice;

private:
    ModemDevice device() const { return modemDevice ? modemDevice() : ModemDevice{}; }
    void writeStartLine(Program& p);
    void writeStillStopped(Program& p);
    // Written unless its budget is spent (or `always`).
    void write(Program& p, LogLevel level, std::string line, LineBudget& budget, bool always = false);

    bool startPending_ = false;
    std::int64_t startedMs_ = 0;
    std::int64_t stoppedMs_ = 0;                // when the watch stopped
    std::int64_t stillStoppedMs_ = noDeadline;  // when to say again that it is stopped
    LineBudget faults_{faultLinesPerMinute};
    LineBudget calls_{callLinesPerMinute};
};

}  // namespace telomira
