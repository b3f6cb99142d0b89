// What `telomira --status` prints and its exit status, from what the
// directory's lock says (does a Telomira run there?) and what its status
// file holds. Plain "key: value" lines, for people and scripts alike:
//
//     running: yes
//     directory: /home/me/telomira
//     pid: 4242
//     since: 2026-12-20T14:00:07+01:00
//     state: watching
//     last call: 2026-12-20T14:05:07+01:00 call 3, 4 rings, caller 5551234
//     last page: 2026-12-20T14:06:52+01:00 call 3, 5550100: Call Sent Successfully
//     updated: 2026-12-20T14:06:52+01:00
//
// When none runs, the lines of the run before follow `running: no`, its
// state saying how that run ended: its own end, or none (killed, or the
// machine stopped) when the file still shows it at work. Every value is
// printed as printable text, whatever the file holds.
#pragma once

#include <optional>
#include <string>

namespace telomira {

// The exit statuses of the status query, as for a service's status.
inline constexpr int statusRunning = 0;
inline constexpr int statusNotRunning = 3;
inline constexpr int statusUnknown = 4;

struct StatusReport {
    std::string text;
    int exitStatus = statusNotRunning;
};

// statusFile: the status file's content, nothing when there is none.
StatusReport statusReport(const std::string& directory, bool running, const std::optional<std::string>& statusFile);

}  // namespace telomira
