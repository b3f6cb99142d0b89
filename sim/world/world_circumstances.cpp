// The circumstances the judge weighs around a moment or a call: the run it
// fell in, whether the program talked to the modem, stood still or was busy
// then, a modem fault in between, noise taken for a call, the callers
// file's rule for a call, and the name a violation gives the call.
#include <algorithm>

#include "sim/world/world_judge.h"

namespace telomira::world::oracle {

// The index of the first run whose span holds the moment, both ends included, or -1 when no
// recorded run does. Callers compare the result with a call's run, so -1 must stay distinct from
// the indexes.
int Judge::runAt(std::int64_t ms) const {
    for (std::size_t i = 0; i < record_.runs.size(); ++i)
        if (ms >= record_.runs[i].startMs && ms <= record_.runs[i].endMs) return static_cast<int>(i);
    return -1;
}

// The span is half open: an end exactly at toMs does not count. A run that lasted until the
// world's end was not cut short, so it is passed over.
bool Judge::runEndedWithin(std::int64_t fromMs, std::int64_t toMs) const {
    return std::any_of(record_.runs.begin(), record_.runs.end(), [&](const ProgramRun& run) {
        return run.end != ProgramRun::End::worldEnd && run.endMs >= fromMs && run.endMs < toMs;
    });
}

// The number comes from the plan, so a call can be found there even when its ID never arrived; the
// closing note marks that case.
std::string Judge::callName(const CallFacts& c) const {
    return "call " + std::to_string(c.call->id) + " (" + worldTime(c.call->firstRingMs) + ", " +
           std::to_string(c.heard.size()) + " of " + std::to_string(c.call->rings) + " rings heard, " +
           (c.call->number.empty() ? "no number" : c.call->number) +
           (c.caller == c.call->caller ? "" : ", its caller ID not heard") + ")";
}

// What the callers file decides for the call, when it is in force.
std::optional<std::string> Judge::ruleFor(const CallFacts& c) const {
    // The rule follows the caller as heard, not as planned: a toll-free call whose ID was lost
    // gets no rule.
    if (!plan_.settings.callersFile) return std::nullopt;
    if (c.caller == CallerKind::tollFree || c.caller == CallerKind::withheld) return "ignore";
    if (c.caller == CallerKind::own) return "pickup";
    return std::nullopt;
}

// Needs the dials in time order, since it looks only at the nearest one on each side of the
// moment. A dial at 100 s that ended at 130 s covers 94 s to 134 s, both included.
bool Judge::talkingToModem(std::int64_t ms) const {
    auto after = std::upper_bound(record_.dials.begin(), record_.dials.end(), ms,
                                  [](std::int64_t t, const DialRecord& d) { return t < d.ms; });
    // What came while the next command was being readied is thrown away
    // before it is sent (the gap between two numbers).
    if (after != record_.dials.end() && after->ms - ms <= 6 * secondMs) return true;
    if (after == record_.dials.begin()) return false;
    const DialRecord& d = *(after - 1);
    // A dial whose end lies before its start, as when none was recorded, counts from its start.
    return ms <= std::max(d.endedMs, d.ms) + 4 * secondMs;
}

bool Judge::standingStill(std::int64_t ms) const {
    return std::any_of(plan_.events.begin(), plan_.events.end(), [&](const WorldEvent& e) {
        // For other kinds the length of -1 puts the end before the start, so the test below can
        // never hold.
        const std::int64_t length = e.kind == FaultKind::stall          ? e.lengthMs
                                    : e.kind == FaultKind::menuLeftOpen ? menuOpenMs
                                                                        : -1;
        return ms >= e.atMs && ms <= e.atMs + length;
    });
}

bool Judge::rungWhileStopped(const CallFacts& c) const {
    return std::any_of(plan_.events.begin(), plan_.events.end(), [&](const WorldEvent& e) {
        // Two spans overlap here: the stall, and the call from its first heard ring to one ring
        // window after its last. The stall must also have begun in the run that heard the call.
        return e.kind == FaultKind::stall && !c.heard.empty() && c.firstHeard() <= e.atMs + e.lengthMs &&
               c.lastHeard() + ringWindowMs >= e.atMs && runAt(e.atMs) == c.run;
    });
}

bool Judge::disturbed(const CallFacts& c) const {
    // An ID not sent ahead of the first ring is taken to come 2 s after it, a third of the 6 s
    // between rings.
    const std::int64_t idMs = c.call->firstRingMs + (c.call->idBeforeFirstRing ? 0 : ringIntervalMs / 3);
    return talkingToModem(idMs) ||
           std::any_of(c.heard.begin(), c.heard.end(), [&](std::int64_t r) { return talkingToModem(r); });
}

bool Judge::pagedBetween(const std::string& number, std::int64_t fromMs, std::int64_t toMs) const {
    return std::any_of(record_.dials.begin(), record_.dials.end(), [&](const DialRecord& d) {
        // Both bounds are exclusive, so a page at either moment itself does not count.
        if (!d.delivered || d.ms <= fromMs || d.ms >= toMs) return false;
        const auto page = pageOf(d.line);
        return page && page->call && page->number == number;
    });
}

bool Judge::callBackOfPickUp(const CallFacts& c) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const CallFacts& before) {
        // pickUp is an index into events_, negative when there is none, so it is tested before it
        // is used.
        return &before != &c && before.pickUp >= 0 && !before.heard.empty() &&
               events_[before.pickUp].result == "Pick Up Call Detected" && c.firstHeard() > before.lastHeard() &&
               c.firstHeard() <= before.lastHeard() + ringWindowMs + pickUpWindowMs + decisionGraceMs;
    });
}

bool Judge::busyAt(std::int64_t ms) const {
    if (standingStill(ms) || talkingToModem(ms)) return true;
    // Rings being counted, or a pick-up window after them.
    if (std::any_of(callEvents_.begin(), callEvents_.end(), [&](int k) {
            // A call event up to 30 s after the moment counts too, because its rings may already
            // have been coming in by then.
            return events_[k].ms >= ms - pickUpWindowMs - secondMs && events_[k].ms <= ms + 30 * secondMs;
        }))
        return true;
    if (std::any_of(record_.ringsHandedOver.begin(), record_.ringsHandedOver.end(),
                    [&](std::int64_t r) { return r <= ms && ms <= r + ringWindowMs; }))
        return true;
    // The events up to the moment are replayed and the last state wins, which needs them in time
    // order. A start clears the offline state but keeps the count of waiting pages.
    std::optional<long> waiting;
    bool offLine = false;
    for (const SeenEvent& e : events_) {
        if (e.ms > ms) break;
        if (e.name == "pages-waiting") waiting = e.waiting;
        if (e.name == "modem-offline") offLine = true;
        if (e.name == "modem-back" || e.name == "started") offLine = false;
    }
    return offLine || waiting.value_or(0) > 0;
}

bool Judge::modemFaultWithin(std::int64_t fromMs, std::int64_t toMs) const {
    // Only the start of an outage counts: one that began before fromMs and still lasts is not
    // found.
    return std::any_of(events_.begin(), events_.end(),
                       [&](const SeenEvent& e) { return e.name == "modem-offline" && e.ms >= fromMs && e.ms < toMs; });
}

bool Judge::noiseTakenForACallBefore(std::int64_t ms) const {
    const auto noiseBefore = [&](std::int64_t at) {
        const auto near = [&](std::int64_t noise) { return noise <= at && noise >= at - 5 * minuteMs; };
        return std::any_of(plan_.events.begin(), plan_.events.end(),
                           [&](const WorldEvent& e) {
                               // Noise of variant 1 waits for a dial, so its planned time says
                               // little; it is found through the outcome of that dial instead.
                               return e.kind == FaultKind::garbage && e.variant == 0 && near(e.atMs);
                           }) ||
               std::any_of(record_.dials.begin(), record_.dials.end(), [&](const DialRecord& d) {
                   return d.outcome.kind == DialOutcome::Kind::garbage && near(d.ms);
               });
    };
    return std::any_of(callEvents_.begin(), callEvents_.end(), [&](int k) {
        // A negative entry is a call event matched to no planned call. With noise at 14:00 and
        // such an event at 14:04, the answer is true for moments from 14:04 to 14:34.
        return callOfEvent_.at(k) < 0 && events_[k].ms <= ms && events_[k].ms >= ms - 30 * minuteMs &&
               noiseBefore(events_[k].ms);
    });
}

}  // namespace telomira::world::oracle
