// What `telomira --status` prints and its exit status, from what the
// directory's lock says (does a Telomira run there?), what its status
// file holds and how old its heartbeat is. Plain "key: value" lines, for
// people and scripts alike:
//
//     running: yes
//     directory: /home/me/telomira
//     pid: 4242
//     since: 2026-12-20T14:00:07+01:00
//     state: watching
//     watched: yes
//     last call: 2026-12-20T14:05:07+01:00 call 3, 4 rings, caller 5551234
//     last page: 2026-12-20T14:06:52+01:00 call 3, 5550100: Call Sent Successfully
//     pages waiting: none
//     callers: none
//     heartbeat: 12 s ago (renewed every 60 s)
//     updated: 2026-12-20T14:06:52+01:00
//
// The exit status is 0 only while the line is watched: a program that runs
// but does not watch (a form or the modem-not-responding dialog waits, the
// modem is off line, or its heartbeat is older than three of its periods:
// stopped or frozen) gives 1; 4 when that cannot be told (the lock, the
// status file or the heartbeat cannot be read by the asker). When none runs, the lines of the run before
// follow `running: no`, its state saying how that run ended: its own end,
// or none (killed, or the machine stopped) when the file still shows it at
// work. Every value is printed as printable text, whatever the file holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace telomira {

// The exit statuses of the status query, as for a service's status, with
// one of its own for a program that runs but does not watch the line.
inline constexpr int statusRunning = 0;
inline constexpr int statusNotWatching = 1;
inline constexpr int statusNotRunning = 3;
inline constexpr int statusUnknown = 4;

// A heartbeat once renewed periodMs apart, last renewed ageMs ago; or why
// it could not be read.
struct HeartbeatLook {
    std::int64_t ageMs = 0;
    std::int64_t periodMs = 0;
    std::string problem;
};

// What was found out, by the operating system, about the directory.
struct StatusFacts {
    std::string directory;
    bool running = false;
    // Whether a Telomira runs could not be told (the lock cannot be asked).
    std::string lockProblem;
    std::optional<std::string> statusFile;  // nothing when there is none or it cannot be read
    std::string statusFileProblem;          // why it could not be read
    // Reads the heartbeat that the status file names.
    std::function<HeartbeatLook(const std::string& path)> heartbeat;
};

struct StatusReport {
    std::string text;
    int exitStatus = statusNotRunning;
};

StatusReport statusReport(const StatusFacts& facts);

// True when the text is a status file written whole: its keys in order and
// its last line the time of the write. A file read while the program
// writes it may not be.
bool wholeStatusFile(const std::string& text);

}  // namespace telomira
