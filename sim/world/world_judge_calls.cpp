// The checks of each call the program could have decided on: paged to
// every number, kept from paging by the callers file, or taken as a
// pick-up call whose rings fit the mode in force; where a page is missing,
// whether the oracle's rules excuse it and what the world shows of why.
#include <algorithm>

#include "sim/world/world_judge.h"

namespace telomira::world::oracle {
namespace {

// A power cut or kill this soon after the disk has room again may still find
// the page unwritten.
constexpr std::int64_t diskBackGraceMs = 2 * secondMs;

}  // namespace

void Judge::judgeCalls() {
    for (CallFacts& c : calls_) {
        if (c.heard.empty() || c.run < 0) continue;  // nobody could have heard it
        if (c.lastHeard() + ringWindowMs > plan_.lengthMs() - unjudgedEndMs) continue;
        judgeCall(c);
    }
}

void Judge::judgeCall(CallFacts& c) {
    const std::optional<std::string> rule = ruleFor(c);
    const bool delivered = !c.delivered.empty();
    if (rule) {
        // Rung while the program was stopped, it may have been merged with
        // other calls: the rule of the caller the modem said last cannot
        // speak for them, and the call is paged (a spare page at worst).
        if (rungWhileStopped(c)) return;
        if (delivered)
            add(c.firstHeard(), "a caller the rules keep from paging was paged", callName(c) + ", rule " + *rule);
        else if (c.event >= 0 && events_[c.event].decision != *rule)
            add(events_[c.event].ms, "a rule of the callers file not applied",
                callName(c) + ": decision \"" + events_[c.event].decision + "\", rule " + *rule);
        return;
    }
    if (c.pickUp >= 0) {
        if (const auto [group, why] = pickUpMisfit(c); !group.empty())
            add(events_[c.pickUp].ms, group, callName(c) + ": " + why);
        return;
    }
    std::vector<std::string> missing;
    for (int entry : plan_.settings.selected)
        if (!c.coveredFor(entryNumber(entry))) missing.push_back(entryNumber(entry));
    if (!missing.empty()) judgeUnpaged(c, missing);
    judgeDuplicates(c);
    judgeDelay(c);
}

// A call not paged to some numbers, with no reason given: excused where the
// oracle's rules say the page may be lost, a violation otherwise.
void Judge::judgeUnpaged(CallFacts& c, const std::vector<std::string>& missing) {
    const ProgramRun& run = record_.runs[static_cast<std::size_t>(c.run)];
    const bool runEnded = run.end != ProgramRun::End::worldEnd;
    const std::int64_t windowEnd = c.lastHeard() + ringWindowMs;
    if (c.event < 0 && callBackOfPickUp(c)) return;
    if (c.event < 0) {
        // Cut off while its rings were counted: the modem fault is the reason.
        const bool offLine = std::any_of(events_.begin(), events_.end(), [&](const SeenEvent& e) {
            return e.name == "modem-offline" && e.ms >= c.firstHeard() && e.ms <= windowEnd + menuOpenMs;
        });
        if (offLine) return;
        if (runEnded && run.endMs < windowEnd + decisionGraceMs) return;
        // Killed while the program stood still, before it took the rings in.
        for (const WorldEvent& e : plan_.events) {
            const std::int64_t busyEnd = e.kind == FaultKind::stall          ? e.atMs + e.lengthMs
                                         : e.kind == FaultKind::menuLeftOpen ? e.atMs + menuOpenMs
                                                                             : -1;
            if (busyEnd >= windowEnd && e.atMs <= windowEnd && runEnded && run.endMs <= busyEnd + 10 * secondMs) return;
        }
        // Rung while the program was stopped: paged with the call it was
        // counted with, whose page carries its rings.
        if (const int with = takenInAfterStall(c); with >= 0) {
            if (!pickUpOfEvent_.contains(with) &&
                std::all_of(missing.begin(), missing.end(),
                            [&](const std::string& number) { return eventCoveredFor(with, number); }))
                return;
            const SeenEvent& counted = events_[with];
            const auto pickUp = pickUpOfEvent_.find(with);
            const std::string fate = pickUp != pickUpOfEvent_.end() ? events_[pickUp->second].result
                                     : counted.decision.empty()     ? "not paged"
                                                                    : "decided \"" + counted.decision + "\"";
            add(c.firstHeard(), "a call rung while the program stood still lost with the call counted with it",
                callName(c) + ": counted with the call of " + worldTime(counted.ms) + " (caller \"" + counted.caller +
                    "\"): " + fate);
            return;
        }
        const std::string group = disturbed(c) ? lostToTheModemTalk
                                  : standingStill(windowEnd)
                                      ? "a call rung while the program stood still never taken in"
                                      : "a call rung and never taken in";
        add(c.firstHeard(), group, callName(c) + ": no call event, no page, no reason");
        return;
    }
    // A one-ring call in pick-up code mode is decided once its pick-up
    // window is over.
    const SeenEvent& counted = events_[c.event];
    const bool window = plan_.settings.pickUpMode == 2 && counted.rings == 1 && counted.decision.empty();
    const std::int64_t decidedMs = counted.ms + (window ? pickUpWindowMs : 0);
    if (runEnded && run.endMs < decidedMs + decisionGraceMs) return;
    for (const Window& full : record_.diskFull)
        if (runEnded && full.holds(decidedMs) && full.toMs > run.endMs - diskBackGraceMs) return;
    std::string numbers;
    for (const std::string& n : missing) numbers += " " + n;
    const bool partly = missing.size() < plan_.settings.selected.size();
    const std::string loss = lossOf(c, decidedMs, runEnded ? run.endMs : plan_.lengthMs());
    add(decidedMs, partly ? "a call not paged to every number" + loss : "a call lost" + loss,
        callName(c) + ": nothing reached" + numbers + " and nothing said why");
}

// What the world shows of how a decided call's page was lost.
std::string Judge::lossOf(const CallFacts& c, std::int64_t decidedMs, std::int64_t runEndMs) const {
    if (events_[c.event].rings.value_or(0) < static_cast<long>(c.heard.size()) && disturbed(c))
        return ": a ring lost while the program talked to the modem";
    for (const Window& full : record_.diskFull)
        if (full.holds(decidedMs) && runEndMs >= full.toMs && runEndMs < full.toMs + minuteMs)
            return ": the program ended soon after the disk had room again";
    if (std::any_of(reportedNotSentMs_.begin(), reportedNotSentMs_.end(),
                    [&](std::int64_t ms) { return ms > decidedMs && ms < decidedMs + hourMs; }))
        return ": its page reported sent never reached the pager";
    if (modemFaultWithin(decidedMs, decidedMs + 30 * minuteMs)) return ": its page cut by modem faults";
    const auto next =
        std::find_if(record_.dials.begin(), record_.dials.end(), [&](const DialRecord& d) { return d.ms > decidedMs; });
    const auto page = next == record_.dials.end() ? std::nullopt : pageOf(next->line);
    if (page && !page->call) return ": it joined a page of its own digits (a reminder's)";
    // A later call of its cycle (no page went out in between) taken as the
    // pick-up call.
    for (auto later = std::find(callEvents_.begin(), callEvents_.end(), c.event) + 1; later != callEvents_.end();
         ++later) {
        const std::int64_t ms = events_[*later].ms;
        if (ms > runEndMs || std::any_of(record_.dials.begin(), record_.dials.end(), [&](const DialRecord& d) {
                return d.delivered && d.ms > decidedMs && d.ms < ms;
            }))
            break;
        if (pickUpOfEvent_.contains(*later)) return ": a later call of its cycle taken as the pick-up call";
    }
    return ": not paged, no reason";
}

bool Judge::firstCallOfItsWatch(const CallFacts& c) const {
    int start = -1;
    for (int k = c.event - 1; k >= 0 && start < 0; --k)
        if (events_[k].name == "started" || events_[k].name == "modem-back") start = k;
    for (int k = start + 1; k < c.event; ++k)
        if (events_[k].name == "call") return false;
    if (start < 0 || events_[start].name == "started") return true;
    // After the modem came back, call numbers go on from a page sent again.
    const std::int64_t from = events_[start].ms, to = events_[c.event].ms;
    return std::none_of(record_.dials.begin(), record_.dials.end(),
                        [&](const DialRecord& d) { return d.ms >= from && d.ms < to; });
}

// Why the rings of a call taken as a pick-up call do not fit the mode in
// force, grouped by what the program missed.
std::pair<std::string, std::string> Judge::pickUpMisfit(const CallFacts& c) const {
    const std::string why = misfitOf(c);
    if (why.empty()) return {};
    const long counted = events_[c.event].rings.value_or(0);
    if (counted < static_cast<long>(c.heard.size()) && disturbed(c)) return {lostToTheModemTalk, why};
    if (std::any_of(c.heard.begin(), c.heard.end(), [&](std::int64_t ring) { return standingStill(ring); }))
        return {"taken for a pick-up call after the program stood still", why};
    if (why.ends_with("first call since the start"))
        return {"taken for a pick-up call: the first call since the start", why};
    return {"taken for a pick-up call its rings do not fit", why};
}

std::string Judge::misfitOf(const CallFacts& c) const {
    const std::string& result = events_[c.pickUp].result;
    if (ruleFor(c) == "pickup") return {};
    const int heard = static_cast<int>(c.heard.size());
    const int mode = plan_.settings.pickUpMode;
    if (result == "Pick Up Call Detected") {
        if (mode != 2) return "the pick-up code in a mode without it";
        if (heard != 1) return "the pick-up code, though it rang " + std::to_string(heard) + " times";
        std::int64_t next = INT64_MAX;
        for (const CallFacts& other : calls_)
            for (std::int64_t ring : other.heard)
                if (ring > c.lastHeard()) next = std::min(next, ring);
        if (next > c.lastHeard() + ringWindowMs + pickUpWindowMs + decisionGraceMs)
            return "the pick-up code, though nothing rang within the pick-up window";
        return {};
    }
    if (result == "Pick Up Call Pending") {
        if (mode != 3) return "toll saver's pick-up call in another mode";
        if (heard >= 4) return "toll saver's pick-up call, though it rang " + std::to_string(heard) + " times";
        if (firstCallOfItsWatch(c)) return "toll saver's pick-up call, though it was the first call since the start";
        return {};
    }
    if (result == "Pick up Call - Ignored") {
        if (mode != 1) return "assume mode's pick-up call in another mode";
        const ProgramRun& run = record_.runs[static_cast<std::size_t>(c.run)];
        const std::int64_t at = events_[c.event].ms;
        std::int64_t lastPage = -1;
        for (std::int64_t ms : callPagesEndedMs_)
            if (ms >= run.startMs && ms < at) lastPage = ms;
        if (lastPage < 0) return "assume mode's pick-up call with no page before it in this run";
        int ignoredSince = 0;
        for (const CallFacts& other : calls_)
            if (other.pickUp >= 0 && other.event >= 0 && events_[other.event].ms > lastPage &&
                events_[other.event].ms < at && events_[other.pickUp].result == result)
                ++ignoredSince;
        if (ignoredSince >= plan_.settings.pickUpsPerCall) return "assume mode's pick-up call beyond those to ignore";
        return {};
    }
    return "an unknown pick-up result \"" + result + "\"";
}

}  // namespace telomira::world::oracle
