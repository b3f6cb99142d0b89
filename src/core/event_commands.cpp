#include "core/event_commands.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/event_record.h"
#include "core/program.h"
#include "core/status.h"

namespace telomira {
namespace {

// Notes the trouble, unless one is noted and no command has succeeded since.
void noteTrouble(Program& p, const std::string& what) {
    EventOutlets& outlets = p.outlets;
    if (outlets.commandTroubleNoted) return;
    outlets.commandTroubleNoted = true;
    addIndentedNotice(p, "Event command " + what);
}

// The output file and the one it moves to at its bound, beside the call log.
CommandRequest requestFor(Program& p, const Event& event) {
    const std::string& log = p.s.logFileName;
    const std::size_t slash = log.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : log.substr(0, slash + 1);
    return {p.options.eventCommand, eventEnvironment(event), directory + eventCommandOutputName,
            directory + eventCommandPreviousOutputName, eventCommandOutputLimitBytes};
}

void launch(Program& p, const CommandRequest& request) {
    try {
        const long id = p.platform.processes.start(request);
        p.outlets.running.push_back({id, p.nowMs(), 0});
    } catch (const std::exception& error) {
        noteTrouble(p, std::string("not started: ") + error.what());
    }
}

void collectEnded(Program& p) {
    EventOutlets& outlets = p.outlets;
    for (const CommandEnd& end : p.platform.processes.takeEnded()) {
        auto running = std::find_if(outlets.running.begin(), outlets.running.end(),
                                    [&](const RunningCommand& r) { return r.id == end.id; });
        if (running == outlets.running.end()) continue;
        // Its whole group has ended. One that was ended for running too
        // long has been noted already.
        const bool endedForTime = running->forceAtMs != 0;
        outlets.running.erase(running);
        if (endedForTime) continue;
        if (end.signal != 0) {
            noteTrouble(p, "ended by signal " + std::to_string(end.signal));
        } else if (end.exitStatus != 0) {
            noteTrouble(p, "failed (exit status " + std::to_string(end.exitStatus) + ")");
        } else {
            outlets.commandTroubleNoted = false;
        }
    }
}

// Over the time limit: asked to end; after the grace: forced, and forgotten.
void endOverdue(Program& p) {
    EventOutlets& outlets = p.outlets;
    const std::int64_t now = p.nowMs();
    for (auto it = outlets.running.begin(); it != outlets.running.end();) {
        if (it->forceAtMs != 0 && now >= it->forceAtMs) {
            p.platform.processes.stop(it->id, true);
            it = outlets.running.erase(it);
            continue;
        }
        if (it->forceAtMs == 0 && now >= it->startedMs + eventCommandTimeLimitMs) {
            p.platform.processes.stop(it->id, false);
            it->forceAtMs = now + eventCommandGraceMs;
            noteTrouble(p, "ended after running for 60 seconds");
        }
        ++it;
    }
}

void startWaiting(Program& p) {
    EventOutlets& outlets = p.outlets;
    while (!outlets.waiting.empty() && outlets.running.size() < mostRunningEventCommands) {
        CommandRequest request = std::move(outlets.waiting.front());
        outlets.waiting.pop_front();
        launch(p, request);
    }
}

}  // namespace

void startEventCommand(Program& p, const Event& event) {
    EventOutlets& outlets = p.outlets;
    CommandRequest request = requestFor(p, event);
    if (outlets.running.size() < mostRunningEventCommands) {
        launch(p, request);
    } else if (outlets.waiting.size() < mostWaitingEventCommands) {
        outlets.waiting.push_back(std::move(request));
    } else {
        noteTrouble(p, "not run for \"" + std::string(eventNameText(event.name)) + "\": too many waiting");
    }
}

void serviceEventCommands(Program& p) {
    // Also with nothing left to watch: a command forced to end is collected
    // (its zombie reaped) here after it was forgotten.
    try {
        collectEnded(p);
        endOverdue(p);
        startWaiting(p);
    } catch (const std::exception& error) {
        noteTrouble(p, std::string("trouble: ") + error.what());
    }
}

std::int64_t eventCommandDeadlineMs(const Program& p) {
    std::int64_t next = noDeadline;
    for (const RunningCommand& r : p.outlets.running)
        next = std::min(next, r.forceAtMs != 0 ? r.forceAtMs : r.startedMs + eventCommandTimeLimitMs);
    return next;
}

}  // namespace telomira
