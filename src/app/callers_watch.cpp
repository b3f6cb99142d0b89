#include "app/callers_watch.h"

#include <string>

#include "core/events.h"
#include "core/program.h"
#include "store/callers_file.h"
#include "ui/file_notice.h"

namespace telomira {
namespace {

std::string rulesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " rule" : " rules") + " in force";
}

}  // namespace

void watchCallersFile(Program& p, bool minuteChanged) {
    const std::string& name = p.options.callersFile;
    if (name.empty()) return;
    CallerRules& watched = p.callerRules;
    const bool asked = p.platform.waiter.takeRereadRequest();
    if (watched.read && !asked && !minuteChanged) return;
    // The time is taken before the content: a change while it is read shows
    // as a newer time at the next look.
    const auto stamp = p.platform.files.modifiedStamp(name);
    if (watched.read && !asked && stamp == watched.fileStamp) return;

    CallerRulesReading reading = readCallersFile(p, name);
    watched.read = true;
    watched.fileStamp = stamp;
    watched.rules = std::move(reading.rules);
    for (const std::string& problem : reading.problems) {
        showFileProblem(p, FileProblem{problem});
        emitEvent(p, plainEvent(EventName::callersFile, problem));
    }
    if (reading.readable) emitEvent(p, plainEvent(EventName::callersFile, rulesText(watched.rules.size())));
}

}  // namespace telomira
