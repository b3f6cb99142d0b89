#include "app/status_report.h"

#include <map>

#include "core/run_status.h"
#include "core/text_values.h"

namespace telomira {
namespace {

using StatusLines = std::map<std::string, std::string>;

StatusLines readStatusLines(const std::string& text) {
    StatusLines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (const std::size_t colon = line.find(": "); colon != std::string::npos)
            lines[line.substr(0, colon)] = line.substr(colon + 2);
        start = end + 1;
    }
    return lines;
}

// The state of a run that no longer holds the lock: one that ended by
// itself said so; any other was stopped from outside.
std::string stateOfGoneRun(const std::string& recorded, const std::string& updated) {
    if (recorded.starts_with("ended")) return recorded;
    return "stopped without ending (killed, or the machine stopped); it was " + recorded + " at " + updated;
}

}  // namespace

StatusReport statusReport(const std::string& directory, bool running, const std::optional<std::string>& statusFile) {
    StatusReport report;
    report.exitStatus = running ? statusRunning : statusNotRunning;
    // What the file holds goes to a terminal: printable, whoever wrote it.
    report.text =
        std::string("running: ") + (running ? "yes" : "no") + "\ndirectory: " + printableText(directory) + "\n";
    StatusLines lines = statusFile ? readStatusLines(*statusFile) : StatusLines{};
    if (!lines.contains("pid")) {
        // A Telomira of an older kind, or one that could not write its file.
        if (running) report.text += "state: unknown (no status file)\n";
        return report;
    }
    if (!running) lines["state"] = stateOfGoneRun(lines["state"], lines["updated"]);
    for (const char* key : statusKeys) {
        const auto found = lines.find(key);
        if (found != lines.end()) report.text += std::string(key) + ": " + printableText(found->second) + "\n";
    }
    return report;
}

}  // namespace telomira
