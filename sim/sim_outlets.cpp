/*
 * Stands in for the outside world of event commands, logs, service messages and heartbeats by
 * keeping records in memory, stamped from the simulated clock where time matters. A command goes
 * from start() into a list of running ones; stop(), finish() or its run time marks it ended and
 * queues one result, which takeEnded() hands over once. Failure flags are checked before anything
 * is recorded, so a failed call leaves no trace.
 */
#include "sim/sim_outlets.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <utility>

#include "platform/platform_error.h"
#include "sim/sim_platform.h"

namespace telomira {

long SimProcesses::start(const CommandRequest& request) {
    if (failStart) throw PlatformError("cannot start the event command: No such file or directory", ENOENT);
    // Ids run from 1000 in start order, so the third command gets 1002; this relies on the list
    // not shrinking.
    const long id = static_cast<long>(commands.size()) + 1000;
    commands.push_back({id, request, clock_.monotonicMs(), true, {}});
    return id;
}

std::vector<CommandEnd> SimProcesses::takeEnded() {
    if (runsForMs >= 0) {
        // Run times are checked here and not as the clock moves: with runsForMs at 0 a running
        // command ends at the next call, even in the millisecond it started.
        for (Command& c : commands)
            if (c.running && clock_.monotonicMs() >= c.startedMs + runsForMs) finish(c.id, exitsWith);
    }
    return std::exchange(ended_, {});
}

SimProcesses::Command& SimProcesses::find(long id) {
    auto found = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.id == id; });
    if (found == commands.end()) throw std::logic_error("no such simulated command");
    return *found;
}

void SimProcesses::stop(long id, bool force) {
    Command& c = find(id);
    // Recorded before the running check, so stops sent to an ended or SIGTERM-ignoring command
    // show too.
    c.stops.push_back({clock_.monotonicMs(), force});
    if (!c.running || (!force && ignoreTerminate)) return;
    c.running = false;
    ended_.push_back({id, 0, force ? SIGKILL : SIGTERM});
}

void SimProcesses::finish(long id, int exitStatus) {
    Command& c = find(id);
    // A second end is dropped, so a command yields one CommandEnd at most.
    if (!c.running) return;
    c.running = false;
    ended_.push_back({id, exitStatus, 0});
}

void SimProcesses::finishAll(int exitStatus) {
    for (Command& c : commands) finish(c.id, exitStatus);
}

std::size_t SimProcesses::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(commands.begin(), commands.end(), [](const Command& c) { return c.running; }));
}

std::string SimProcesses::environmentValue(const Command& command, const std::string& name) {
    for (const auto& [key, value] : command.request.environment)
        if (key == name) return value;
    return {};
}

void SimEventsFile::appendLine(const std::string& path, std::string_view line) {
    if (failWrites) throw PlatformError("cannot append to " + path + ": No space left on device", ENOSPC);
    files[path].append(line);
}

void SimSystemLog::write(LogLevel level, std::string_view line) {
    if (unreachable) throw PlatformError("cannot reach /dev/log: No such file or directory", ENOENT);
    lines.push_back({level, std::string(line)});
}

void SimServiceManager::notify(std::string_view message) {
    if (isPresent) messages.push_back({clock_.monotonicMs(), std::string(message)});
}

std::string SimHeartbeat::begin(std::int64_t period) {
    if (unavailable) return {};
    periodMs = period;
    ended = false;
    beat();
    return "/run/sim/heartbeat";
}

void SimHeartbeat::beat() { beatsMs.push_back(clock_.monotonicMs()); }

void SimRequests::answer(long id, std::string_view line, bool last) {
    answers.push_back({id, std::string(line), last});
}

}  // namespace telomira
