#include "sim/world/world_oracle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <set>

namespace telomira::world {
namespace {

constexpr std::int64_t ringWindowMs = 8 * secondMs;
constexpr std::int64_t pickUpWindowMs = 25 * secondMs;
// The moment a call is decided on and kept, at the end of its ring window.
constexpr std::int64_t decisionGraceMs = secondMs;
// A power cut or kill this soon after the disk has room again may still find
// the page unwritten.
constexpr std::int64_t diskBackGraceMs = 2 * secondMs;
// A run's first seconds: a reminder minute that begins then is not owed.
constexpr std::int64_t startUpMs = 5 * secondMs;
// The world's last hours are not judged: what began there may go on still.
constexpr std::int64_t unjudgedEndMs = 2 * hourMs;
// A menu left open closes after 5 minutes without a key.
constexpr std::int64_t menuOpenMs = 5 * minuteMs + 10 * secondMs;
// The program's memory: the status text keeps about 100 entries.
constexpr std::size_t mostStatusBytes = 12 * 1024;
constexpr std::size_t mostPendingBytes = 16 * 1024;
constexpr std::size_t mostWaitingLogRecords = 1000;
constexpr std::size_t mostPagesFromLastRun = 8;

const std::string overADay = "Not Sent: Over 24 Hours";
const std::string lostToTheModemTalk =
    "a ring or the caller ID that came while the program talked to the modem was lost";

// ---- what the program told, and what the pagers got ----------------------

struct SeenEvent {
    std::int64_t ms = 0;
    std::string name, caller, dialled, result, decision;
    std::optional<long> call, rings, waiting;
};

// The value of a key of a flat JSON object: a string (unescaped) or a number.
std::optional<std::string> jsonValue(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    std::size_t at = line.find(marker);
    if (at == std::string::npos) return std::nullopt;
    at += marker.size();
    if (at < line.size() && line[at] != '"') return line.substr(at, line.find_first_of(",}", at) - at);
    std::string value;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            value += line[at];
        } else if (++at < line.size() && line[at] == 'u') {
            value += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
            at += 4;
        } else if (at < line.size()) {
            value += line[at];
        }
    }
    return value;
}

SeenEvent parseEvent(const TimedLine& line) {
    SeenEvent e;
    e.ms = line.ms;
    e.name = jsonValue(line.text, "event").value_or("");
    e.caller = jsonValue(line.text, "caller").value_or("");
    e.dialled = jsonValue(line.text, "dialled").value_or("");
    e.result = jsonValue(line.text, "result").value_or("");
    e.decision = jsonValue(line.text, "decision").value_or("");
    if (auto call = jsonValue(line.text, "call")) e.call = std::stol(*call);
    if (auto rings = jsonValue(line.text, "rings")) e.rings = std::stol(*rings);
    if (auto waiting = jsonValue(line.text, "waiting")) e.waiting = std::stol(*waiting);
    return e;
}

// What a dial line carries: a call's page (with the caller's digits when
// known, and the rings) or a page of its own digits (a reminder, the power
// failure).
struct Page {
    std::string number;
    bool call = false;
    std::string caller;
    long rings = -1;
    std::string digits;
};

std::optional<Page> pageOf(const std::string& line) {
    const std::size_t at = line.find('@');
    if (!line.starts_with("ATDT") || at == std::string::npos) return std::nullopt;
    Page page;
    page.number = line.substr(4, at - 4);
    std::string digits = line.substr(at + 1, line.find(';', at) - at - 1);
    if (digits.ends_with('#')) digits.pop_back();
    if (digits.find('*') == std::string::npos) {
        page.digits = digits;
        return page;
    }
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t star = digits.find('*', from);
        parts.push_back(digits.substr(from, star - from));
        if (star == std::string::npos) break;
        from = star + 1;
    }
    page.call = true;
    if (parts.size() == 4) page.caller = parts[1];
    try {
        page.rings = std::stol(parts.back());
    } catch (const std::exception&) {
        page.rings = -1;
    }
    return page;
}

CallerKind kindOfCaller(const std::string& text) {
    if (text == "Private") return CallerKind::withheld;
    if (text == "Out of Area") return CallerKind::outOfArea;
    if (text == ownNumber) return CallerKind::own;
    if (text.empty()) return CallerKind::none;
    return text.starts_with("800") ? CallerKind::tollFree : CallerKind::number;
}

bool isGiveUp(const SeenEvent& e) {
    return e.name == "page-failed" &&
           (e.result.starts_with("Giving Up after") || e.result == overADay || e.result == "No Numbers Selected");
}

// ---- the judge ------------------------------------------------------------

struct CallFacts {
    const WorldCall* call = nullptr;
    std::vector<std::int64_t> heard;  // the rings handed over to the program's side
    // The caller as the program could know it: none when its caller-ID
    // block did not reach the program's side of the line.
    CallerKind caller = CallerKind::none;
    int run = -1;
    int event = -1;   // its call event
    int pickUp = -1;  // its pick-up event
    // By number dialled: when its pages reached that pager (and when their
    // dial lines went out); the reasons given for not paging it.
    std::map<std::string, std::vector<std::pair<std::int64_t, std::int64_t>>> delivered;
    std::map<std::string, std::string> givenUp;  // "" for every number
    std::int64_t firstHeard() const { return heard.front(); }
    std::int64_t lastHeard() const { return heard.back(); }
    bool coveredFor(const std::string& number) const {
        return delivered.contains(number) || givenUp.contains(number) || givenUp.contains("");
    }
};

// A page of its own digits reaching a pager, or given up.
struct OwnPage {
    std::int64_t ms = 0, lineMs = 0;
    std::string number;  // "" for every number
    std::string digits;
    bool delivered = false;
};

class Judge {
public:
    Judge(const WorldPlan& plan, const WorldRecord& record) : plan_(plan), record_(record) {}
    std::vector<Violation> judge();

private:
    void add(std::int64_t ms, const std::string& kind, const std::string& text) { found_.push_back({ms, kind, text}); }
    int runAt(std::int64_t ms) const;
    bool runEndedWithin(std::int64_t fromMs, std::int64_t toMs) const;
    std::string callName(const CallFacts& c) const;
    std::optional<std::string> ruleFor(const CallFacts& c) const;

    void learnCalls();
    void matchCallEvents();
    int subjectOf(const std::string& caller, long rings, std::int64_t ms, const std::string& number, bool again) const;
    // False when the page is for no call that rang.
    bool cover(int subject, long rings, const std::string& number, std::int64_t ms, std::int64_t lineMs,
               const std::string& reason);
    void learnPages();
    void judgeCalls();
    void judgeCall(CallFacts& c);
    void judgeUnpaged(CallFacts& c, const std::vector<std::string>& missing);
    void judgeDuplicates(const CallFacts& c);
    void judgeDelay(const CallFacts& c);
    // The group of a pick-up call whose rings do not fit, and why (no group
    // when they fit).
    std::pair<std::string, std::string> pickUpMisfit(const CallFacts& c) const;
    std::string misfitOf(const CallFacts& c) const;
    bool firstCallOfItsWatch(const CallFacts& c) const;
    std::string lossOf(const CallFacts& c, std::int64_t decidedMs, std::int64_t runEndMs) const;
    void judgeReportedPages();
    // The program talked to the modem then (a dial, its hang-up and pause).
    bool talkingToModem(std::int64_t ms) const;
    // The program stood still then: stopped, or behind a menu left open.
    bool standingStill(std::int64_t ms) const;
    // A ring or the caller ID of the call came while the program talked to the modem.
    bool disturbed(const CallFacts& c) const;
    bool modemFaultWithin(std::int64_t fromMs, std::int64_t toMs) const;
    // The program was busy then: with a call (its rings, its page), a menu,
    // standing still, or bringing the modem back.
    bool busyAt(std::int64_t ms) const;
    // A call's page reached the pager of the number in between.
    bool pagedBetween(const std::string& number, std::int64_t fromMs, std::int64_t toMs) const;
    // The call rang the line again right after the user's pick-up code, which
    // let it ring out.
    bool callBackOfPickUp(const CallFacts& c) const;
    void judgeReminders();
    void judgePowerFailurePages();
    void judgeLog();
    void judgeMemory();

    const WorldPlan& plan_;
    const WorldRecord& record_;
    std::vector<SeenEvent> events_;
    std::vector<CallFacts> calls_;
    // The call events in their order, and the call each is (-1: one the world
    // did not make as such: the program split a call, or took noise for one);
    // the pick-up event of each call event.
    std::vector<int> callEvents_;
    std::map<int, int> callOfEvent_, pickUpOfEvent_;
    std::set<std::pair<int, std::string>> eventPaged_;  // call events by number paged, those of no call
    std::map<std::string, int> callOfNumber_;
    std::vector<OwnPage> ownPages_;
    std::vector<std::int64_t> callPagesEndedMs_;   // a call's page sent or given up
    std::vector<std::int64_t> reportedNotSentMs_;  // page-sent events whose dial did not reach the pager
    std::vector<Violation> found_;
};

int Judge::runAt(std::int64_t ms) const {
    for (std::size_t i = 0; i < record_.runs.size(); ++i)
        if (ms >= record_.runs[i].startMs && ms <= record_.runs[i].endMs) return static_cast<int>(i);
    return -1;
}

bool Judge::runEndedWithin(std::int64_t fromMs, std::int64_t toMs) const {
    return std::any_of(record_.runs.begin(), record_.runs.end(), [&](const ProgramRun& run) {
        return run.end != ProgramRun::End::worldEnd && run.endMs >= fromMs && run.endMs < toMs;
    });
}

std::string Judge::callName(const CallFacts& c) const {
    return "call " + std::to_string(c.call->id) + " (" + worldTime(c.call->firstRingMs) + ", " +
           std::to_string(c.heard.size()) + " of " + std::to_string(c.call->rings) + " rings heard, " +
           (c.call->number.empty() ? "no number" : c.call->number) +
           (c.caller == c.call->caller ? "" : ", its caller ID not heard") + ")";
}

// What the callers file decides for the call, when it is in force.
std::optional<std::string> Judge::ruleFor(const CallFacts& c) const {
    if (!plan_.settings.callersFile) return std::nullopt;
    if (c.caller == CallerKind::tollFree || c.caller == CallerKind::withheld) return "ignore";
    if (c.caller == CallerKind::own) return "pickup";
    return std::nullopt;
}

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

// The call a page names: by its caller's number, or, for a page without
// one, the latest call of that kind taken in before it and not paged yet.
// Sent again after a restart, it names the call paged before with the
// same rings, in the day before.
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
        if (again &&
            (e.ms < ms - dayMs || !c.delivered.contains(number) || e.rings != rings || !runEndedWithin(e.ms, ms)))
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
        if (call >= 0 ? calls_[call].coveredFor(number) : eventPaged_.contains({*it, number})) continue;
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
            add(r.ms, r.reason.empty() ? "a page for no call" : "a call given up that never rang",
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

// ---- calls ----------------------------------------------------------------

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

// A page goes out within its delays: the begin-dial delay, the retries,
// the modem's recoveries; time the program was not running does not count.
void Judge::judgeDelay(const CallFacts& c) {
    if (c.delivered.empty() || c.event < 0) return;
    std::int64_t first = INT64_MAX;
    for (const auto& [number, sent] : c.delivered) first = std::min(first, sent.front().second);
    const std::int64_t from = events_[c.event].ms;
    std::int64_t down = 0;
    for (std::size_t r = 1; r < record_.runs.size(); ++r) {
        const std::int64_t gapFrom = std::max(from, record_.runs[r - 1].endMs);
        const std::int64_t gapTo = std::min(first, record_.runs[r].startMs);
        down += std::max<std::int64_t>(0, gapTo - gapFrom);
    }
    const WorldSettings& w = plan_.settings;
    const std::int64_t allowed =
        (w.beginDialSeconds + w.retryCount * (w.retryIntervalSeconds + 120)) * secondMs + 30 * minuteMs;
    if (first - from - down > allowed)
        add(first, "a page held longer than its delays allow",
            callName(c) + " waited " + std::to_string((first - from - down) / minuteMs) +
                " minutes of the program's time");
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

bool Judge::talkingToModem(std::int64_t ms) const {
    auto after = std::upper_bound(record_.dials.begin(), record_.dials.end(), ms,
                                  [](std::int64_t t, const DialRecord& d) { return t < d.ms; });
    // What came while the next command was being readied is thrown away
    // before it is sent (the gap between two numbers).
    if (after != record_.dials.end() && after->ms - ms <= 6 * secondMs) return true;
    if (after == record_.dials.begin()) return false;
    const DialRecord& d = *(after - 1);
    return ms <= std::max(d.endedMs, d.ms) + 4 * secondMs;
}

bool Judge::standingStill(std::int64_t ms) const {
    return std::any_of(plan_.events.begin(), plan_.events.end(), [&](const WorldEvent& e) {
        const std::int64_t length = e.kind == FaultKind::stall          ? e.lengthMs
                                    : e.kind == FaultKind::menuLeftOpen ? menuOpenMs
                                                                        : -1;
        return ms >= e.atMs && ms <= e.atMs + length;
    });
}

bool Judge::disturbed(const CallFacts& c) const {
    const std::int64_t idMs = c.call->firstRingMs + (c.call->idBeforeFirstRing ? 0 : ringIntervalMs / 3);
    return talkingToModem(idMs) ||
           std::any_of(c.heard.begin(), c.heard.end(), [&](std::int64_t r) { return talkingToModem(r); });
}

bool Judge::pagedBetween(const std::string& number, std::int64_t fromMs, std::int64_t toMs) const {
    return std::any_of(record_.dials.begin(), record_.dials.end(), [&](const DialRecord& d) {
        if (!d.delivered || d.ms <= fromMs || d.ms >= toMs) return false;
        const auto page = pageOf(d.line);
        return page && page->call && page->number == number;
    });
}

bool Judge::callBackOfPickUp(const CallFacts& c) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const CallFacts& before) {
        return &before != &c && before.pickUp >= 0 && !before.heard.empty() &&
               events_[before.pickUp].result == "Pick Up Call Detected" && c.firstHeard() > before.lastHeard() &&
               c.firstHeard() <= before.lastHeard() + ringWindowMs + pickUpWindowMs + decisionGraceMs;
    });
}

bool Judge::busyAt(std::int64_t ms) const {
    if (standingStill(ms) || talkingToModem(ms)) return true;
    // Rings being counted, or a pick-up window after them.
    if (std::any_of(callEvents_.begin(), callEvents_.end(), [&](int k) {
            return events_[k].ms >= ms - pickUpWindowMs - secondMs && events_[k].ms <= ms + 30 * secondMs;
        }))
        return true;
    if (std::any_of(record_.ringsHandedOver.begin(), record_.ringsHandedOver.end(),
                    [&](std::int64_t r) { return r <= ms && ms <= r + ringWindowMs; }))
        return true;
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
    return std::any_of(events_.begin(), events_.end(),
                       [&](const SeenEvent& e) { return e.name == "modem-offline" && e.ms >= fromMs && e.ms < toMs; });
}

// A page-sent event says the pager got its page: the dial line before it,
// to that number, reached the pager.
void Judge::judgeReportedPages() {
    for (const SeenEvent& e : events_) {
        if (e.name != "page-sent") continue;
        const DialRecord* last = nullptr;
        for (const DialRecord& d : record_.dials)
            if (d.ms <= e.ms && pageOf(d.line) && pageOf(d.line)->number == e.dialled) last = &d;
        if (!last || last->delivered) continue;
        reportedNotSentMs_.push_back(e.ms);
        const bool ring = std::any_of(record_.ringsHandedOver.begin(), record_.ringsHandedOver.end(),
                                      [&](std::int64_t r) { return r >= last->ms && r <= e.ms; });
        add(e.ms,
            ring ? "a page reported sent that never reached the pager: a RING taken for the dial's result"
                 : "a page reported sent that never reached the pager",
            last->line + " (" + (e.call ? "call " + std::to_string(*e.call) : std::string("a page of its own")) +
                "): " + e.result);
    }
}

void Judge::judgeDuplicates(const CallFacts& c) {
    for (const auto& [number, sent] : c.delivered) {
        for (std::size_t i = 1; i < sent.size(); ++i) {
            if (runEndedWithin(sent[i - 1].second, sent[i].first)) continue;
            // A modem fault before the program had the first dial's result:
            // it could not tell the page had gone, and sent it once more.
            const bool told = std::any_of(events_.begin(), events_.end(), [&](const SeenEvent& e) {
                return e.name == "page-sent" && e.dialled == number && e.ms >= sent[i - 1].second &&
                       e.ms < sent[i].second;
            });
            if (!told) continue;
            const bool afterFault = std::any_of(events_.begin(), events_.end(), [&](const SeenEvent& e) {
                return e.name == "modem-offline" && e.ms >= sent[i - 1].second && e.ms <= sent[i].first;
            });
            add(sent[i].first, afterFault ? "a page sent twice after a modem fault" : "a page sent twice",
                callName(c) + " reached " + number + " at " + worldTime(sent[i - 1].first) + " and again");
        }
    }
}

// ---- reminders and the power-failure page ----------------------------------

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

// ---- the call log and memory ---------------------------------------------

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

}  // namespace

std::vector<Violation> judgeWorld(const WorldPlan& plan, const WorldRecord& record) {
    return Judge(plan, record).judge();
}

}  // namespace telomira::world
