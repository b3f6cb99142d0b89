// Which of the world's calls the program's call events and pages are for:
// the rings and caller IDs each call got over to the program's side, the
// call event each is, and the calls each page reached (or was given up
// for), by the caller it names or the rings it carries.
#include <algorithm>
#include <cstdlib>

#include "sim/world/world_judge.h"

namespace telomira::world::oracle {

void Judge::learnCalls() {
    std::vector<std::int64_t> handed = record_.ringsHandedOver, ids = record_.callerIdsHandedOver;
    std::sort(handed.begin(), handed.end());
    std::sort(ids.begin(), ids.end());
    for (const WorldCall& call : plan_.calls) {
        CallFacts c;
        c.call = &call;
        for (int k = 0; k < call.rings; ++k) {
            const std::int64_t ring = call.firstRingMs + k * ringIntervalMs;
            if (std::binary_search(handed.begin(), handed.end(), ring)) c.heard.push_back(ring);
        }
        if (!c.heard.empty()) c.run = runAt(c.firstHeard());
        const std::int64_t idMs = call.firstRingMs + (call.idBeforeFirstRing ? 0 : ringIntervalMs / 3);
        if (call.caller != CallerKind::none && std::binary_search(ids.begin(), ids.end(), idMs)) c.caller = call.caller;
        if (c.caller == CallerKind::number || c.caller == CallerKind::tollFree)
            callOfNumber_[call.number] = static_cast<int>(calls_.size());
        calls_.push_back(std::move(c));
    }
}

// Each call event is the call with its number; one without a number of its
// own is the earliest of its kind that ended ringing before it. A call event
// without the caller whose ID the modem handed over is the earliest call
// with its rings (or any) that ended ringing before it: the program threw
// the caller's ID away.
void Judge::matchCallEvents() {
    for (std::size_t k = 0; k < events_.size(); ++k) {
        const SeenEvent& e = events_[k];
        if (e.name == "pick-up" && !callEvents_.empty() && !pickUpOfEvent_.contains(callEvents_.back()))
            pickUpOfEvent_[callEvents_.back()] = static_cast<int>(k);
        if (e.name != "call") continue;
        callEvents_.push_back(static_cast<int>(k));
        callOfEvent_[static_cast<int>(k)] = -1;
    }
    auto assign = [&](int k, int call) {
        calls_[call].event = k;
        callOfEvent_[k] = call;
        if (auto it = pickUpOfEvent_.find(k); it != pickUpOfEvent_.end()) calls_[call].pickUp = it->second;
    };
    // Those that name a number of their own first: the others may not take them.
    for (int k : callEvents_) {
        auto it = callOfNumber_.find(events_[k].caller);
        if (it != callOfNumber_.end() && calls_[it->second].event < 0 && !calls_[it->second].heard.empty())
            assign(k, it->second);
    }
    for (std::size_t n = 0; n < callEvents_.size(); ++n) {
        const int k = callEvents_[n];
        const SeenEvent& e = events_[k];
        if (callOfEvent_.at(k) >= 0 || callOfNumber_.contains(e.caller)) continue;
        const CallerKind kind = kindOfCaller(e.caller);
        // Rather one that rang since the call counted before; an older one
        // was lost.
        const std::int64_t sinceMs = n == 0 ? INT64_MIN : events_[callEvents_[n - 1]].ms - ringWindowMs;
        // A call-back after a pick-up code is a call of its own only while
        // another call waits.
        // Of several, the one whose ring window ended nearest the event.
        int found = -1, sameRings = -1, any = -1, older = -1, callBack = -1, recentKind = -1;
        const auto counted = static_cast<std::size_t>(e.rings.value_or(0));
        const auto nearer = [&](int candidate, std::size_t i) {
            const auto off = [&](std::size_t j) { return std::abs(e.ms - calls_[j].lastHeard() - ringWindowMs); };
            return candidate < 0 || off(i) < off(static_cast<std::size_t>(candidate));
        };
        for (std::size_t i = 0; i < calls_.size(); ++i) {
            const CallFacts& c = calls_[i];
            if (c.event >= 0 || c.heard.empty() || c.lastHeard() > e.ms || e.ms - c.lastHeard() >= 15 * minuteMs)
                continue;
            const bool recent = c.lastHeard() >= sinceMs, back = callBackOfPickUp(c), same = c.heard.size() == counted;
            const int self = static_cast<int>(i);
            if (c.caller == kind && !recent && older < 0) older = self;
            if (c.caller == kind && recent && back && callBack < 0) callBack = self;
            if (c.caller == kind && recent && !back && same && nearer(found, i)) found = self;
            if (c.caller == kind && recent && !back && !same && nearer(recentKind, i)) recentKind = self;
            if (same && nearer(sameRings, i)) sameRings = self;
            if (nearer(any, i)) any = self;
        }
        if (found < 0) found = recentKind >= 0 ? recentKind : callBack >= 0 ? callBack : older;
        if (found < 0 && kind == CallerKind::none) {
            found = sameRings >= 0 ? sameRings : any;
            if (found >= 0) {
                add(e.ms, disturbed(calls_[found]) ? lostToTheModemTalk : "a caller ID the modem sent thrown away",
                    callName(calls_[found]) + ": its call counted without it");
                calls_[found].caller = CallerKind::none;
            }
        }
        if (found >= 0) assign(k, found);
    }
}

// Rings that came while the program was stopped are taken in together when
// it runs again: nothing tells when each came, so the calls rung then are
// counted as one, the first call event after, whose rings hold theirs.
int Judge::takenInAfterStall(const CallFacts& c) const {
    for (const WorldEvent& stall : plan_.events) {
        const std::int64_t end = stall.atMs + stall.lengthMs;
        const auto rungThen = [&](const CallFacts& o) {
            return !o.heard.empty() && o.firstHeard() <= end && o.lastHeard() + ringWindowMs >= stall.atMs;
        };
        if (stall.kind != FaultKind::stall || !rungThen(c) || runAt(stall.atMs) != c.run) continue;
        const auto next =
            std::find_if(callEvents_.begin(), callEvents_.end(), [&](int k) { return events_[k].ms >= end; });
        if (next == callEvents_.end() || events_[*next].ms > end + takenInAfterStallMs ||
            runAt(events_[*next].ms) != c.run)
            return -1;
        long rings = 0;
        for (const CallFacts& o : calls_)
            if (rungThen(o) ? o.event < 0 || o.event == *next : o.event == *next)
                rings += static_cast<long>(o.heard.size());
        return events_[*next].rings.value_or(0) >= rings ? *next : -1;
    }
    return -1;
}

bool Judge::sentAgainAfterModemFault(const CallFacts& c, const std::string& number, std::int64_t againMs) const {
    return std::any_of(c.delivered.at(number).begin(), c.delivered.at(number).end(), [&](const auto& sent) {
        const std::int64_t lineMs = sent.second;
        const bool told = std::any_of(events_.begin(), events_.end(), [&](const SeenEvent& e) {
            return e.name == "page-sent" && e.dialled == number && e.ms >= lineMs && e.ms < againMs;
        });
        return lineMs < againMs && !told && modemFaultWithin(lineMs, againMs);
    });
}

bool Judge::eventCoveredFor(int event, const std::string& number) const {
    const int call = callOfEvent_.at(event);
    return call >= 0 ? calls_[call].coveredFor(number) : eventPaged_.contains({event, number});
}

// The call a page names: by its caller's number, or, for a page without
// one, the latest call of that kind taken in before it and not paged yet.
// Sent again after a restart, or after a modem fault cut the attempt that
// had reached the pager before the program had its result, it names the
// call paged before with the same rings, in the day before.
int Judge::subjectOf(const std::string& caller, long rings, std::int64_t ms, const std::string& number,
                     bool again) const {
    if (auto it = callOfNumber_.find(caller); it != callOfNumber_.end()) return again ? -1 : it->second;
    const CallerKind kind = kindOfCaller(caller);
    for (auto it = callEvents_.rbegin(); it != callEvents_.rend(); ++it) {
        const int call = callOfEvent_.at(*it);
        if (call < 0) continue;
        const CallFacts& c = calls_[call];
        const SeenEvent& e = events_[*it];
        if (e.ms > ms || c.pickUp >= 0 || e.decision == "ignore" || e.decision == "pickup") continue;
        if (again && (e.ms < ms - dayMs || !c.delivered.contains(number) || e.rings != rings ||
                      !(runEndedWithin(e.ms, ms) || sentAgainAfterModemFault(c, number, ms))))
            continue;
        if (!again && c.coveredFor(number)) continue;
        const CallerKind own = c.caller;
        const bool fits = kind == CallerKind::none
                              ? own == CallerKind::none || own == CallerKind::withheld || own == CallerKind::outOfArea
                              : own == kind;
        if (fits) return call;
    }
    return -1;
}

// The page reached the pager of `number` (or was given up for it, with the
// reason) for the call and for the calls before it whose rings it carries:
// those that rang while it waited to be dialled and joined it.
bool Judge::cover(int subject, long rings, const std::string& number, std::int64_t ms, std::int64_t lineMs,
                  const std::string& reason) {
    auto mark = [&](CallFacts& c) {
        if (reason.empty())
            c.delivered[number].push_back({ms, lineMs});
        else
            c.givenUp.emplace(number, reason);
    };
    const std::string page = "a page to " + number + (reason.empty() ? "" : " (" + reason + ")");
    long left = rings;
    auto it = callEvents_.rbegin();
    if (subject >= 0) {
        CallFacts& first = calls_[subject];
        if (first.event < 0) {
            mark(first);
            return true;
        }
        // A page that names a call that is not paged (a pick-up call, one a
        // rule keeps from paging) is for the calls before it whose rings it
        // carries.
        const SeenEvent& named = events_[first.event];
        if (first.pickUp >= 0 || named.decision == "ignore" || named.decision == "pickup") {
            const bool again = modemFaultWithin(named.ms, lineMs);
            add(ms,
                again ? "a page that names a call it is not for (sent again after a modem fault)"
                      : "a page that names a call it is not for",
                callName(first) + " is named in " + page);
        } else {
            mark(first);
            left -= named.rings.value_or(0);
        }
        it = std::find(callEvents_.rbegin(), callEvents_.rend(), first.event) + 1;
    } else {
        while (it != callEvents_.rend() && events_[*it].ms > ms) ++it;
    }
    // The calls before it whose rings it carries; a call the program split
    // or a noise it took for a call adds its rings with no call of its own.
    std::vector<CallFacts*> joined;
    std::vector<int> parts;
    // (One counted with no ring, its RING lost, joins at no cost.)
    for (; left >= 0 && it != callEvents_.rend(); ++it) {
        const SeenEvent& e = events_[*it];
        const int call = callOfEvent_.at(*it);
        if (pickUpOfEvent_.contains(*it) || e.decision == "ignore" || e.decision == "pickup") continue;
        if (eventCoveredFor(*it, number)) continue;
        // A call that had a page of its own cycle sent since is not of this one.
        if (e.rings.value_or(0) > left || pagedBetween(number, e.ms, lineMs)) break;
        // One counted with no ring joins only a page of its own cycle.
        if (e.rings.value_or(0) == 0 && lineMs - e.ms > 10 * minuteMs) break;
        left -= e.rings.value_or(0);
        if (call >= 0)
            joined.push_back(&calls_[call]);
        else
            parts.push_back(*it);
    }
    // A page that names no call of its own is for the latest calls whose
    // rings it carries, all of them.
    if (subject < 0 && (joined.empty() || left != 0)) return false;
    const CallerKind latest = subject < 0 ? joined.front()->caller : CallerKind::none;
    if (latest == CallerKind::number || latest == CallerKind::tollFree || latest == CallerKind::own) {
        const bool again = modemFaultWithin(events_[joined.front()->event].ms, lineMs);
        add(ms,
            again ? "a page that does not name its call (sent again after a modem fault)"
                  : "a page that does not name its call",
            callName(*joined.front()) + " is in " + page);
    }
    for (CallFacts* c : joined) mark(*c);
    for (int part : parts) eventPaged_.insert({part, number});
    return true;
}

void Judge::learnPages() {
    struct Record {
        std::int64_t ms, lineMs;
        Page page;
        std::string reason;
    };
    std::vector<Record> pages;
    for (const DialRecord& d : record_.dials) {
        auto page = pageOf(d.line);
        if (page && d.delivered) pages.push_back({d.deliveredMs, d.ms, *page, ""});
    }
    for (const SeenEvent& e : events_) {
        if (!isGiveUp(e)) continue;
        Page page;
        page.number = e.dialled;
        if (e.call) {
            page.call = true;
            page.caller = e.caller;
            page.rings = e.rings.value_or(0);
        } else {
            // A page of its own digits: those of its last dial line.
            for (const DialRecord& d : record_.dials) {
                auto dialled = pageOf(d.line);
                if (d.ms <= e.ms && dialled && !dialled->call && (e.dialled.empty() || dialled->number == e.dialled))
                    page.digits = dialled->digits;
            }
        }
        pages.push_back({e.ms, e.ms, page, e.result});
    }
    std::stable_sort(pages.begin(), pages.end(), [](const Record& a, const Record& b) { return a.ms < b.ms; });
    for (const Record& r : pages) {
        if (!r.page.call) {
            ownPages_.push_back({r.ms, r.lineMs, r.page.number, r.page.digits, r.reason.empty()});
            continue;
        }
        callPagesEndedMs_.push_back(r.ms);
        // A page that names no caller is for the latest calls whose rings it
        // carries; only when none fit, for the latest call without a number.
        int subject = -1;
        bool covered = r.page.caller.empty() && cover(-1, r.page.rings, r.page.number, r.ms, r.lineMs, r.reason);
        if (!covered) {
            subject = subjectOf(r.page.caller, r.page.rings, r.ms, r.page.number, false);
            covered = cover(subject, r.page.rings, r.page.number, r.ms, r.lineMs, r.reason);
        }
        if (!covered && (subject = subjectOf(r.page.caller, r.page.rings, r.ms, r.page.number, true)) >= 0)
            covered = cover(subject, r.page.rings, r.page.number, r.ms, r.lineMs, r.reason);
        if (!covered) {
            const std::string group = r.reason.empty() ? "a page for no call" : "a call given up that never rang";
            add(r.ms, noiseTakenForACallBefore(r.lineMs) ? group + ": noise taken for a call" : group,
                "to " + r.page.number + ", caller \"" + r.page.caller + "\", " + std::to_string(r.page.rings) +
                    " rings" + (r.reason.empty() ? "" : ": " + r.reason));
            continue;
        }
        if (subject < 0) continue;
        const CallFacts& c = calls_[subject];
        if (r.reason == overADay && !c.heard.empty() && r.ms - c.firstHeard() < dayMs)
            add(r.ms, "not sent as over 24 hours, though younger",
                callName(c) + " was " + std::to_string((r.ms - c.firstHeard()) / minuteMs) + " minutes old");
    }
}

}  // namespace telomira::world::oracle
