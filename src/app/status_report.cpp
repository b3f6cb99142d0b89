#include "app/status_report.h"

#include <iterator>
#include <map>

#include "core/run_status.h"
#include "core/text_values.h"

namespace telomira {
namespace {

using StatusLines = std::map<std::string, std::string>;

// A heartbeat this many periods old is of a program that no longer goes
// round its wait.
constexpr std::int64_t stalePeriods = 3;

// The state of a run that no longer holds the lock: one that ended by
// itself said so; any other was stopped from outside.
std::string stateOfGoneRun(const std::string& recorded, const std::string& updated) {
    if (recorded.starts_with("ended")) return recorded;
    return "stopped without ending (killed, or the machine stopped); it was " + recorded + " at " + updated;
}

std::string secondsText(std::int64_t ms) { return std::to_string(ms / 1000) + " s"; }

// What the heartbeat tells of the program: going round its wait, not, or
// nothing (it cannot be read).
enum class Liveness { alive, stale, unknown };

struct HeartbeatVerdict {
    std::string line;
    Liveness liveness = Liveness::alive;
};

HeartbeatVerdict judgeHeartbeat(const StatusFacts& facts, const std::string& path) {
    if (path.empty() || path == "none" || !facts.heartbeat)
        return {"none kept (a stopped program cannot be told from a working one)", Liveness::alive};
    const HeartbeatLook look = facts.heartbeat(path);
    if (!look.problem.empty()) return {"cannot be read (" + look.problem + "): " + path, Liveness::unknown};
    const bool alive = look.ageMs <= stalePeriods * look.periodMs;
    std::string line = secondsText(look.ageMs) + " ago (renewed every " + secondsText(look.periodMs) + ")";
    if (!alive) line += ": the program does not go round its wait (stopped or frozen)";
    return {line, alive ? Liveness::alive : Liveness::stale};
}

// The exit status and the watched line of a running program.
int judgeRunning(StatusLines& lines, const StatusFacts& facts) {
    const HeartbeatVerdict heartbeat = judgeHeartbeat(facts, lines["heartbeat"]);
    lines["heartbeat"] = heartbeat.line;
    const bool said = lines["watched"] == "yes";
    if (!said) return statusNotWatching;
    switch (heartbeat.liveness) {
    case Liveness::alive: return statusRunning;
    case Liveness::stale: lines["watched"] = "no (no sign of life)"; return statusNotWatching;
    case Liveness::unknown: lines["watched"] = "unknown (its heartbeat cannot be read)"; return statusUnknown;
    }
    return statusUnknown;
}

}  // namespace

bool wholeStatusFile(const std::string& text) {
    std::size_t at = 0;
    for (const char* key : statusKeys) {
        const std::string start = std::string(key) + ": ";
        if (text.compare(at, start.size(), start) != 0) return false;
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        at = end + 1;
    }
    return at == text.size();
}

StatusReport statusReport(const StatusFacts& facts) {
    StatusReport report;
    // What the file holds goes to a terminal: printable, whoever wrote it.
    report.text = std::string("running: ") +
                  (facts.running               ? "yes"
                   : facts.lockProblem.empty() ? "no"
                                               : "unknown") +
                  "\ndirectory: " + printableText(facts.directory) + "\n";
    if (!facts.running && !facts.lockProblem.empty()) {
        report.text += "state: unknown (" + printableText(facts.lockProblem) + ")\n";
        report.exitStatus = statusUnknown;
        return report;
    }
    report.exitStatus = facts.running ? statusUnknown : statusNotRunning;
    StatusLines lines = facts.statusFile ? statusFileLines(*facts.statusFile) : StatusLines{};
    if (!lines.contains("pid")) {
        if (!facts.running) return report;
        // A Telomira of an older kind, or one that could not write its file.
        report.text += facts.statusFileProblem.empty()
                           ? "state: unknown (no status file)\n"
                           : "state: unknown (" + printableText(facts.statusFileProblem) + ")\n";
        return report;
    }
    if (facts.running) {
        report.exitStatus = judgeRunning(lines, facts);
    } else {
        lines["state"] = stateOfGoneRun(lines["state"], lines["updated"]);
        lines.erase("watched");
        lines.erase("heartbeat");
    }
    for (const char* key : statusKeys) {
        const auto found = lines.find(key);
        if (found != lines.end()) report.text += std::string(key) + ": " + printableText(found->second) + "\n";
    }
    return report;
}

}  // namespace telomira
