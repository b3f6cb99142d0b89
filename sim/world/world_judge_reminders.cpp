// The checks of the pages of the program's own digits: each reminder once
// on each day of the wall clock, and the power-failure page after a run
// that did not end with F10, twice at most.
#include <algorithm>
#include <deque>
#include <map>

#include "sim/world/world_judge.h"

namespace telomira::world::oracle {
namespace {

// A run's first seconds: a reminder minute that begins then is not owed.
constexpr std::int64_t startUpMs = 5 * secondMs;

struct Occurrence {
    std::int64_t ms = 0;
    bool owed = true;      // else it may be sent or not (skipped by a large step)
    bool skipped = false;  // a step forward left its minute out
};

// The moments the wall clock passed a minute of the day while the program
// ran, once for each day of the wall clock.
std::vector<Occurrence> occurrencesOf(const WorldPlan& plan, const WorldRecord& record, std::int64_t minuteOfDayMs) {
    std::vector<Occurrence> found;
    std::map<std::int64_t, std::int64_t> days;  // wall day -> when it was first seen
    // A day the wall clock shows again a day or so later (it was set back
    // by a day) may have its reminder again.
    auto seen = [&](std::int64_t day, std::int64_t ms, bool owed, bool skipped) {
        const auto [it, first] = days.emplace(day, ms);
        if (first)
            found.push_back({ms, owed, skipped});
        else if (ms - it->second >= 20 * hourMs)
            found.push_back({it->second = ms, false, skipped});
    };
    for (const ProgramRun& run : record.runs) {
        std::int64_t skew = 0;
        for (const WallSkew& w : record.wallSkews)
            if (w.atMs <= run.startMs) skew = w.skewMs;
        std::vector<WallSkew> steps;
        for (const WallSkew& w : record.wallSkews)
            if (w.atMs > run.startMs && w.atMs < run.endMs) steps.push_back(w);
        std::int64_t from = run.startMs;
        bool atStart = true;
        for (std::size_t i = 0; i <= steps.size(); ++i) {
            const std::int64_t to = i < steps.size() ? steps[i].atMs : run.endMs;
            const std::int64_t wallFrom = plan.startWallMs + from + skew, wallTo = plan.startWallMs + to + skew;
            for (std::int64_t day = wallFrom / dayMs - 1; day <= wallTo / dayMs; ++day) {
                const std::int64_t minute = day * dayMs + minuteOfDayMs;
                const bool shown = atStart ? minute >= wallFrom + startUpMs && minute < wallTo
                                           : minute + minuteMs > wallFrom && minute < wallTo;
                if (shown) seen(day, std::max(from, minute - plan.startWallMs - skew), true, false);
            }
            if (i == steps.size()) break;
            // A step forward that leaves the minute out: sent late when it
            // was less than an hour, perhaps never when more.
            const std::int64_t after = steps[i].skewMs;
            const std::int64_t wallAfter = plan.startWallMs + to + after;
            if (after > skew) {
                const bool small = after - skew < hourMs;
                for (std::int64_t day = small ? wallTo / dayMs - 1 : wallAfter / dayMs - 1; day <= wallAfter / dayMs;
                     ++day) {
                    const std::int64_t minute = day * dayMs + minuteOfDayMs;
                    if (minute >= wallTo && minute + minuteMs <= wallAfter) seen(day, to, small, true);
                }
            }
            skew = after;
            from = to;
            atStart = false;
        }
    }
    std::sort(found.begin(), found.end(), [](const Occurrence& a, const Occurrence& b) { return a.ms < b.ms; });
    return found;
}

}  // namespace

void Judge::judgeReminders() {
    const auto& times = plan_.settings.reminderTimes;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const int reminder = static_cast<int>(i) + 1;
        const std::string digits = reminderDigits(reminder);
        const std::int64_t minuteOfDay =
            (std::stoll(times[i].substr(0, 2)) * 60 + std::stoll(times[i].substr(3))) * minuteMs;
        const std::vector<Occurrence> occurrences = occurrencesOf(plan_, record_, minuteOfDay);
        for (int entry : plan_.settings.selected) {
            const std::string number = entryNumber(entry);
            std::vector<const OwnPage*> sent;
            for (const OwnPage& page : ownPages_)
                if (page.digits == digits && (page.number == number || page.number.empty())) sent.push_back(&page);
            std::deque<const Occurrence*> waiting;
            std::size_t next = 0;
            const OwnPage* last = nullptr;
            auto missed = [&](const Occurrence& o) {
                const int run = runAt(o.ms);
                const ProgramRun* r = run >= 0 ? &record_.runs[static_cast<std::size_t>(run)] : nullptr;
                if (!o.owed || (r && r->end != ProgramRun::End::worldEnd && r->endMs < o.ms + decisionGraceMs)) return;
                add(o.ms,
                    o.skipped      ? "a reminder not sent: its minute skipped by a clock step"
                    : busyAt(o.ms) ? "a reminder not sent: its minute passed while the program was busy"
                                   : "a reminder not sent",
                    "reminder " + std::to_string(reminder) + " (" + times[i] + ") to " + number + ", due " +
                        worldTime(o.ms));
            };
            for (const OwnPage* page : sent) {
                for (; next < occurrences.size() && occurrences[next].ms <= page->ms; ++next) {
                    for (const Occurrence* o : waiting) missed(*o);
                    waiting.assign(1, &occurrences[next]);
                }
                if (!waiting.empty()) {
                    waiting.pop_front();
                } else if (!last || !runEndedWithin(last->lineMs, page->ms)) {
                    const bool stepped = std::any_of(
                        record_.wallSkews.begin(), record_.wallSkews.end(),
                        [&](const WallSkew& w) { return w.atMs > (last ? last->ms : 0) && w.atMs < page->ms; });
                    add(page->ms,
                        stepped ? "a reminder sent twice on its day after a clock step"
                                : "a reminder sent twice on its day",
                        "reminder " + std::to_string(reminder) + " (" + times[i] + ") reached " + number + " again");
                }
                last = page;
            }
            for (; next < occurrences.size(); ++next) {
                for (const Occurrence* o : waiting) missed(*o);
                waiting.assign(1, &occurrences[next]);
            }
            for (const Occurrence* o : waiting)
                if (o->ms < plan_.lengthMs() - unjudgedEndMs) missed(*o);
        }
    }
}

// After a run that did not end with F10 the next one sends the power-
// failure page (twice at most, as promised); otherwise it sends none.
void Judge::judgePowerFailurePages() {
    if (!plan_.settings.powerFailPage) return;
    const auto& runs = record_.runs;
    auto owed = [&](std::size_t r) { return r > 0 && runs[r - 1].end != ProgramRun::End::quit; };
    auto mayBe = [&](std::size_t r) {
        // F10 on a full disk cannot save the clean exit.
        return r > 0 && std::any_of(record_.diskFull.begin(), record_.diskFull.end(),
                                    [&](const Window& w) { return w.holds(runs[r - 1].endMs); });
    };
    for (int entry : plan_.settings.selected) {
        const std::string number = entryNumber(entry);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            int sent = 0;
            for (const OwnPage& page : ownPages_)
                if (page.digits == powerFailDigits && (page.number == number || page.number.empty()) &&
                    runAt(page.ms) == static_cast<int>(r))
                    ++sent;
            const int allowed = (owed(r) || mayBe(r) ? 2 : 0) + (r > 0 && owed(r - 1) ? 1 : 0);
            if (sent > allowed)
                add(runs[r].startMs, "a power-failure page too many",
                    std::to_string(sent) + " reached " + number + " in the run from " + worldTime(runs[r].startMs));
            const bool hadTime = runs[r].endMs - runs[r].startMs > 10 * minuteMs;
            const bool laterOnes = r + 1 < runs.size() && owed(r + 1);
            if (owed(r) && sent == 0 && hadTime && !laterOnes && runs[r].startMs < plan_.lengthMs() - unjudgedEndMs)
                add(runs[r].startMs,
                    modemFaultWithin(runs[r].startMs, runs[r].endMs)
                        ? "a power-failure page not sent: cut by modem faults"
                        : "a power-failure page not sent",
                    "to " + number + " in the run from " + worldTime(runs[r].startMs));
        }
    }
}

}  // namespace telomira::world::oracle
