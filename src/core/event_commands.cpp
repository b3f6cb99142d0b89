#include "core/event_commands.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/event_record.h"
#include "core/program.h"

namespace telomira {
namespace {

// The output file and the one it moves to at its bound, beside the call log.
CommandRequest requestFor(Program& p, const Event& event) {
    const std::string& log = p.s.logFileName;
    const std::size_t slash = log.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : log.substr(0, slash + 1);
    return {p.options.eventCommand, eventEnvironment(event), directory + eventCommandOutputName,
            directory + eventCommandPreviousOutputName, eventCommandOutputLimitBytes};
}

}  // namespace

// A request that cannot be started is noted and dropped, not queued again.
void EventCommandOutlet::launch(Program& p, const CommandRequest& request) {
    try {
        const long id = p.platform.processes.start(request);
        running.push_back({id, p.nowMs(), 0});
    } catch (const std::exception& error) {
        trouble.note(p, std::string("not started: ") + error.what());
    }
}

void EventCommandOutlet::collectEnded(Program& p) {
    for (const CommandEnd& end : p.platform.processes.takeEnded()) {
        auto found =
            std::find_if(running.begin(), running.end(), [&](const RunningCommand& r) { return r.id == end.id; });
        if (found == running.end()) continue;
        // Every process it started has ended. One that was ended for running too
        // long has been noted already.
        const bool endedForTime = found->forceAtMs != 0;
        running.erase(found);
        if (endedForTime) continue;
        if (end.signal != 0) {
            trouble.note(p, "ended by signal " + std::to_string(end.signal));
        } else if (end.exitStatus != 0) {
            trouble.note(p, "failed (exit status " + std::to_string(end.exitStatus) + ")");
        } else {
            trouble.clear();
        }
    }
}

// Over the time limit: asked to end; after the grace: forced, and forgotten.
void EventCommandOutlet::endOverdue(Program& p) {
    const std::int64_t now = p.nowMs();
    for (auto it = running.begin(); it != running.end();) {
        if (it->forceAtMs != 0 && now >= it->forceAtMs) {
            p.platform.processes.stop(it->id, true);
            it = running.erase(it);
            continue;
        }
        // Started at 1,000 ms, a command is asked to end at 61,000 and forced at 66,000. The grace
        // counts from the pass that asked, so a late pass does not shorten it.
        if (it->forceAtMs == 0 && now >= it->startedMs + eventCommandTimeLimitMs) {
            p.platform.processes.stop(it->id, false);
            it->forceAtMs = now + eventCommandGraceMs;
            trouble.note(p, "ended after running for 60 seconds");
        }
        ++it;
    }
}

void EventCommandOutlet::startWaiting(Program& p) {
    // A failed launch takes no slot, so the loop goes on to the next request; it ends because each
    // turn removes one.
    while (!waiting.empty() && running.size() < mostRunningEventCommands) {
        CommandRequest request = std::move(waiting.front());
        waiting.pop_front();
        launch(p, request);
    }
}

void EventCommandOutlet::take(Program& p, const Event& event) {
    CommandRequest request = requestFor(p, event);
    if (running.size() < mostRunningEventCommands) {
        launch(p, request);
    } else if (waiting.size() < mostWaitingEventCommands) {
        waiting.push_back(std::move(request));
    } else {
        trouble.note(p, "not run for \"" + std::string(eventNameText(event.name)) + "\": too many waiting");
    }
}

void EventCommandOutlet::service(Program& p) {
    try {
        collectEnded(p);
        endOverdue(p);
        startWaiting(p);
    } catch (const std::exception& error) {
        trouble.note(p, std::string("trouble: ") + error.what());
    }
}

// Only running commands count: a waiting one has no time of its own and needs a free slot first.
std::int64_t EventCommandOutlet::deadlineMs() const {
    std::int64_t next = noDeadline;
    for (const RunningCommand& r : running)
        next = std::min(next, r.forceAtMs != 0 ? r.forceAtMs : r.startedMs + eventCommandTimeLimitMs);
    return next;
}

}  // namespace telomira
