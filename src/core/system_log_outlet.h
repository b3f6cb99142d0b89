// The system log (--syslog): the program's life as a daemon tells it, a
// line each: started (the directory and the modem's device), the modem off
// line (with the reason) and back, a page given up, ended (the exit status
// or the error). Other events are left to the other outlets.
//
// The device is known once start-up has opened the modem, so the started
// line waits for that (at most startLineWaitMs, and never behind another
// line). The outlet asks the modem's owner where the modem is (modemDevice,
// which app/ sets); core itself knows no modem. Under a fault that repeats, at most linesPerMinute lines are
// written in any minute; the next line that gets through says how many
// were left out. The ended line is always written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/event_outlet.h"

namespace telomira {

// Where the modem is, as the started line names it.
struct ModemDevice {
    std::string path;  // the device the last open named, or would name
    bool open = false;
};

class SystemLogOutlet : public EventOutlet {
public:
    static constexpr std::size_t linesPerMinute = 5;
    static constexpr std::int64_t startLineWaitMs = 10'000;

    SystemLogOutlet() : EventOutlet("System log: ") {}
    bool switchedOn(const Options& options) const override { return options.systemLog; }
    void take(Program& p, const Event& event) override;
    // Writes the started line once the modem is open or the wait is over.
    void service(Program& p) override;
    std::int64_t deadlineMs() const override;

    // The modem's device; without it the modem counts as not yet open.
    std::function<ModemDevice()> modemDevice;

private:
    ModemDevice device() const { return modemDevice ? modemDevice() : ModemDevice{}; }
    void writeStartLine(Program& p);
    // Written unless the minute's lines are spent (or `always`).
    void write(Program& p, LogLevel level, std::string line, bool always = false);

    bool startPending_ = false;
    std::int64_t startedMs_ = 0;
    std::deque<std::int64_t> recentMs_;  // when the lines of the last minute were written
    std::size_t leftOut_ = 0;            // lines not written since the last one that was
};

}  // namespace telomira
