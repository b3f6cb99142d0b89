// The simulated outlets of the events: event commands that start, run and
// end as a test says (they never run anything), an events file and a
// system log in memory, a service manager and a heartbeat that record what
// they were told, and requests a test puts in. All can be made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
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
    void setIdent(std::string name) override { ident = std::move(name); }

    std::string ident = "telomira";
    struct Line {
        LogLevel level = LogLevel::info;
        std::string text;
    };
    std::vector<Line> lines;   // in the order written
    bool unreachable = false;  // write() throws as without a syslog socket
};

class SimServiceManager : public ServiceManager {
public:
    explicit SimServiceManager(const SimClock& clock) : clock_(clock) {}
    bool present() const override { return isPresent; }
    std::int64_t watchdogMs() const override { return watchdogIntervalMs; }
    void notify(std::string_view message) override;

    struct Message {
        std::int64_t ms = 0;
        std::string text;
    };
    std::vector<Message> messages;  // in the order sent
    bool isPresent = false;
    std::int64_t watchdogIntervalMs = 0;

private:
    const SimClock& clock_;
};

class SimHeartbeat : public Heartbeat {
public:
    explicit SimHeartbeat(const SimClock& clock) : clock_(clock) {}
    std::string begin(std::int64_t periodMs) override;
    void beat() override;
    void end() override { ended = true; }

    std::int64_t periodMs = 0;
    std::vector<std::int64_t> beatsMs;  // when it was renewed
    bool ended = false;
    bool unavailable = false;  // begin() finds no place to keep it

private:
    const SimClock& clock_;
};

class SimRequests : public Requests {
public:
    void open() override { opened = true; }
    std::vector<Request> take() override { return std::exchange(waiting, {}); }
    void answer(long id, std::string_view line, bool last) override;

    // A request as an asker sends it; the program takes it at its next step.
    void put(long id, const std::string& text) { waiting.push_back({id, text}); }

    struct Answer {
        long id = 0;
        std::string line;
        bool last = false;
    };
    std::vector<Answer> answers;
    std::vector<Request> waiting;
    bool opened = false;
};

}  // namespace telomira
