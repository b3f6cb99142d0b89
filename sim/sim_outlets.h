// The simulated outlets of the events: event commands that start, run and
// end as a test says (they never run anything), an events file and a
// system log in memory. All can be made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace telomira {

class SimClock;

class SimProcesses : public Processes {
public:
    explicit SimProcesses(const SimClock& clock) : clock_(clock) {}

    long start(const CommandRequest& request) override;
    std::vector<CommandEnd> takeEnded() override;
    // A request to end ends the command with SIGTERM at once, unless it
    // ignores that; a forced end always ends it (and every child) with SIGKILL.
    void stop(long id, bool force) override;

    struct Stop {
        std::int64_t ms = 0;
        bool force = false;  // SIGKILL, else SIGTERM
    };
    struct Command {
        long id = 0;
        CommandRequest request;
        std::int64_t startedMs = 0;
        bool running = true;
        std::vector<Stop> stops;  // every stop asked for
    };
    // The command exits by itself with the status.
    void finish(long id, int exitStatus);
    // Every running command does.
    void finishAll(int exitStatus);
    std::size_t runningCount() const;
    // The value of a variable of the command's environment ("" when unset).
    static std::string environmentValue(const Command& command, const std::string& name);

    std::vector<Command> commands;  // in the order started
    bool failStart = false;         // start() throws as when /bin/sh cannot run
    bool ignoreTerminate = false;   // the commands ignore SIGTERM
    // Every command ends by itself this long after its start, with
    // `exitsWith`; below 0 a command runs until finish() or stop().
    std::int64_t runsForMs = 0;
    int exitsWith = 0;

private:
    Command& find(long id);
    const SimClock& clock_;
    std::vector<CommandEnd> ended_;
};

class SimEventsFile : public EventsFile {
public:
    void appendLine(const std::string& path, std::string_view line) override;

    std::map<std::string, std::string> files;  // path -> content
    bool failWrites = false;
};

class SimSystemLog : public SystemLog {
public:
    void write(LogLevel level, std::string_view line) override;

    struct Line {
        LogLevel level = LogLevel::info;
        std::string text;
    };
    std::vector<Line> lines;   // in the order written
    bool unreachable = false;  // write() throws as without a syslog socket
};

}  // namespace telomira
