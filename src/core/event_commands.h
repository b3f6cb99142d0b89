// The event command (--on-event): started for each event with the event in
// its environment, and never waited for. A command runs until every process
// it started has ended, children it left in the background and daemons it
// detached included. Every step of the program's wait collects the commands
// that ended; one that fails or runs longer than a minute (it is then ended,
// every process it started) is noted on the status panel, once until a command
// succeeds again. At most eight run at a time; later ones wait their turn,
// and a flood beyond the waiting room is dropped with a note, so that no
// burst of events can exhaust the machine. Their output goes to a file
// beside the call log, kept to 1 MiB: past that it becomes the previous
// output file (one of them) and a new one is begun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/event_outlet.h"

namespace telomira {

inline constexpr std::int64_t eventCommandTimeLimitMs = 60'000;
// Between the request to end (SIGTERM) and the forced end (SIGKILL).
inline constexpr std::int64_t eventCommandGraceMs = 5'000;
inline constexpr std::size_t mostRunningEventCommands = 8;
inline constexpr std::size_t mostWaitingEventCommands = 32;
// Where the commands' output goes, in the directory of the call log.
inline constexpr const char* eventCommandOutputName = "TL_HOOK.LOG";
inline constexpr const char* eventCommandPreviousOutputName = "TL_HOOK.OLD";
inline constexpr std::size_t eventCommandOutputLimitBytes = 1 << 20;

struct RunningCommand {
    long id = 0;
    std::int64_t startedMs = 0;
    // Once asked to end (it ran too long): when it is forced to.
    std::int64_t forceAtMs = 0;
};

class EventCommandOutlet : public EventOutlet {
public:
    EventCommandOutlet() : EventOutlet("Event command ") {}
    bool switchedOn(const Options& options) const override { return !options.eventCommand.empty(); }
    // A command for each change of what waits would double the commands of
    // every page and fill the slots sooner; the events file has them.
    bool takes(EventName name) const override { return reachesOutlets(name) && name != EventName::pagesWaiting; }
    // Starts the command for the event, or queues it when enough run already.
    void take(Program& p, const Event& event) override;
    // Collects the ended commands, ends those over the time limit and
    // starts waiting ones. Also with the outlet switched off: a command
    // forced to end is collected (its zombie reaped) here.
    void service(Program& p) override;
    // noDeadline when nothing runs.
    std::int64_t deadlineMs() const override;

    std::vector<RunningCommand> running;
    std::deque<CommandRequest> waiting;  // started as running ones end

private:
    void launch(Program& p, const CommandRequest& request);
    void collectEnded(Program& p);
    void endOverdue(Program& p);
    void startWaiting(Program& p);
};

}  // namespace telomira
