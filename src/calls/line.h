// The watched line: all the call handling works with, and nothing more. The
// Modem on the line's serial device, the program state (the settings, the
// variables of the cycle, the status text), the wait and the clock, the
// call log, where the events go, the files (for the pending file), the
// command line's options and the rules of the callers file in force. It
// needs no screen, no keys and no Program: app/ builds it on the Program's
// wait and outlets (app/station.h) and keeps it across restarts, as the
// call log's waiting writes and the caller rules must be; a test builds one
// on a plain clock.
//
// The modem's reports come here: its notices go on the status panel, and
// its going off line also into the call log and the events.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/caller_rules.h"
#include "core/events.h"
#include "core/options.h"
#include "core/state.h"
#include "core/step_waits.h"
#include "modem/modem.h"
#include "modem/modem_reports.h"
#include "platform/platform.h"
#include "store/call_log.h"

namespace telomira {

class Line final : public ModemReports {
public:
    Line(SerialDevice& device, State& state, StepWaits& waits, const Clock& clock, Files& files, EventSink& events,
         const Options& options);
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    std::int64_t nowMs() const { return waits.nowMs(); }

    void notice(std::string_view text) override;
    // The entry's off-line text, the cause in rows of its own, a record of
    // the call log and the modem-offline event.
    void offLine(std::string_view cause) override;

    State& s;
    StepWaits& waits;
    const Clock& clock;
    Files& files;
    EventSink& events;
    const Options& options;
    Modem modem;
    CallLog log;
    // Kept by the watch of the callers file (app/); read by the decision.
    CallerRules callerRules;
};

}  // namespace telomira
