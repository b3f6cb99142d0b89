// The oracle's entry: the order the judge takes a run in, and the checks of
// what the run left as a whole (a program that ended by itself, the call
// log's lines and reasons, the bounds of the program's memory).
#include "sim/world/world_oracle.h"

#include <algorithm>
#include <map>

#include "sim/world/world_judge.h"

namespace telomira::world::oracle {
namespace {

// The program's memory: the status text keeps about 100 entries.
constexpr std::size_t mostStatusBytes = 12 * 1024;
constexpr std::size_t mostPendingBytes = 16 * 1024;
constexpr std::size_t mostWaitingLogRecords = 1000;
constexpr std::size_t mostPagesFromLastRun = 8;

}  // namespace

void Judge::judgeLog() {
    const std::string& log = record_.log;
    std::size_t start = 0;
    for (std::size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        const std::string line = log.substr(start, end - start);
        const auto tabs = std::count(line.begin(), line.end(), '\t');
        // A line a run's end left open, or a power cut cut, is ended by the next run.
        const bool cutOff = std::any_of(record_.runs.begin(), record_.runs.end(), [&](const ProgramRun& run) {
            return run.logBytesAtEnd > start && run.logBytesAtEnd <= end;
        });
        if (tabs != 4 && !cutOff) {
            std::int64_t ms = 0;
            std::size_t bytes = 0;
            for (const TimedLine& w : record_.logWrites) {
                bytes += w.text.size();
                ms = w.ms;
                if (bytes > start) break;
            }
            add(ms, "a broken line in the call log", "\"" + line + "\"");
        }
        start = end + 2;
    }
    // Each reason the events give has its line in the log, unless records
    // waiting for a full disk were lost to the end of a run.
    const bool recordsLost = std::any_of(record_.runs.begin(), record_.runs.end(), [&](const ProgramRun& run) {
        return std::any_of(record_.diskFull.begin(), record_.diskFull.end(),
                           [&](const Window& w) { return run.endMs >= w.fromMs && run.endMs <= w.toMs + minuteMs; });
    });
    if (recordsLost) return;
    std::map<std::string, int> told, logged;
    for (const SeenEvent& e : events_) {
        if (e.result == overADay || e.name == "pick-up") ++told[e.result];
        if (e.name == "modem-offline") ++told["Modem off Line ??? - Reinitializing"];
    }
    for (std::size_t from = 0, end; (end = log.find("\r\n", from)) != std::string::npos; from = end + 2) {
        const std::string line = log.substr(from, end - from);
        const std::size_t tab = line.rfind('\t');
        std::string result = tab == std::string::npos ? line : line.substr(tab + 1);
        while (!result.empty() && result.back() == ' ') result.pop_back();
        ++logged[result];
    }
    for (const auto& [result, count] : told)
        if (logged[result] < count)
            add(0, "a reason told in the events but not in the call log",
                "\"" + result + "\": " + std::to_string(count) + " events, " + std::to_string(logged[result]) +
                    " lines");
}

void Judge::judgeMemory() {
    auto bound = [&](std::size_t seen, std::size_t most, const char* what) {
        if (seen > most)
            add(0, "memory that grows",
                std::string(what) + ": " + std::to_string(seen) + ", bound " + std::to_string(most));
    };
    bound(record_.mostStatusBytes, mostStatusBytes, "status text bytes");
    bound(record_.mostPendingBytes, mostPendingBytes, "pending file bytes");
    bound(record_.mostWaitingLogRecords, mostWaitingLogRecords, "call-log records waiting");
    bound(record_.mostPagesFromLastRun, mostPagesFromLastRun, "pages kept from the last run");
}

std::vector<Violation> Judge::judge() {
    for (const TimedLine& line : record_.events) events_.push_back(parseEvent(line));
    for (const ProgramRun& run : record_.runs)
        if (run.end == ProgramRun::End::failed) add(run.endMs, "the program ended by itself", run.why);
    learnCalls();
    matchCallEvents();
    learnPages();
    judgeReportedPages();
    judgeCalls();
    judgeReminders();
    judgePowerFailurePages();
    judgeLog();
    judgeMemory();
    std::stable_sort(found_.begin(), found_.end(), [](const Violation& a, const Violation& b) { return a.ms < b.ms; });
    return std::move(found_);
}

}  // namespace telomira::world::oracle

namespace telomira::world {

std::vector<Violation> judgeWorld(const WorldPlan& plan, const WorldRecord& record) {
    return oracle::Judge(plan, record).judge();
}

}  // namespace telomira::world
