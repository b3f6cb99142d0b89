#include "app/callers_watch.h"

#include <string>
#include <vector>

#include "app/station.h"
#include "core/events.h"
#include "store/callers_file.h"
#include "ui/file_notice.h"

namespace telomira {
namespace {

// The least time between two readings of the file.
constexpr std::int64_t callersReadGapMs = 1000;

// "2 rules in force", and the lines that are none: "; 3 lines refused,
// the first: line 4: ...".
std::string rulesText(const CallerRulesReading& reading) {
    const std::size_t count = reading.rules.size();
    std::string text = std::to_string(count) + (count == 1 ? " rule" : " rules") + " in force";
    if (reading.refusedLines == 0) return text;
    const std::size_t refused = reading.refusedLines;
    return text + "; " + std::to_string(refused) + (refused == 1 ? " line" : " lines") +
           " refused, the first: " + reading.firstRefused;
}

}  // namespace

void watchCallersFile(Station& station, bool minuteChanged) {
    Program& p = station.program;
    const std::string& name = p.options.callersFile;
    if (name.empty()) return;
    CallerRules& watched = station.line.callerRules;
    watched.readAgain |= p.platform.waiter.takeRereadRequest();
    if (watched.read && !watched.readAgain && !minuteChanged) return;
    // The stamp is taken before the content: a change while it is read
    // shows as a newer stamp at the next look.
    const auto stamp = p.platform.files.modifiedStamp(name);
    if (watched.read && stamp == watched.fileStamp) {
        watched.readAgain = false;
        return;
    }
    if (watched.read && p.nowMs() < watched.readAtMs + callersReadGapMs) {
        watched.readAgain = true;
        return;
    }

    CallerRulesReading reading = readCallersFile(p.platform.files, name);
    watched.read = true;
    watched.readAgain = false;
    watched.fileStamp = stamp;
    watched.readAtMs = p.nowMs();
    std::vector<std::string> told = reading.problems;
    if (reading.readable) told.push_back(rulesText(reading));
    const bool same = told == watched.told && reading.rules == watched.rules;
    watched.rules = std::move(reading.rules);
    if (same) return;
    watched.told = told;
    for (const std::string& problem : reading.problems) {
        showFileProblem(p, FileProblem{problem});
        p.emit(plainEvent(EventName::callersFile, problem));
    }
    if (reading.readable) p.emit(plainEvent(EventName::callersFile, told.back()));
}

std::int64_t callersReadDueMs(const Line& line) {
    const CallerRules& watched = line.callerRules;
    return watched.readAgain ? watched.readAtMs + callersReadGapMs : noDeadline;
}

}  // namespace telomira
