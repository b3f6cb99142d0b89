// The oracle's judge from the inside: the facts it gathers of a world's run
// (what the program told in its events, what the dial lines carried, which
// of the world's calls the program heard and how it told of them) and the
// steps it judges them by. Its steps live in files of their own: what was
// seen (world_seen), the circumstances of a moment (world_circumstances),
// which calls the events and pages are for (world_matching), and the checks
// of calls, pages, reminders and the run as a whole.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/world/world_oracle.h"

namespace telomira::world::oracle {

inline constexpr std::int64_t ringWindowMs = 8 * secondMs;
inline constexpr std::int64_t pickUpWindowMs = 25 * secondMs;
// The moment a call is decided on and kept, at the end of its ring window.
inline constexpr std::int64_t decisionGraceMs = secondMs;
// A call rung while the program was stopped is taken in this soon after it
// ran again: once a dial under way has ended, with the rings that came on.
inline constexpr std::int64_t takenInAfterStallMs = 2 * minuteMs;
// The world's last hours are not judged: what began there may go on still.
inline constexpr std::int64_t unjudgedEndMs = 2 * hourMs;
// A menu left open closes after 5 minutes without a key.
inline constexpr std::int64_t menuOpenMs = 5 * minuteMs + 10 * secondMs;

inline const std::string overADay = "Not Sent: Over 24 Hours";
inline const std::string lostToTheModemTalk =
    "a ring or the caller ID that came while the program talked to the modem was lost";

struct SeenEvent {
    std::int64_t ms = 0;
    std::string name, caller, dialled, result, decision;
    std::optional<long> call, rings, waiting;
};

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

// An event's line, with the keys the judge reads.
SeenEvent parseEvent(const TimedLine& line);
// The page a dial line carries, none for a line that dials no pager.
std::optional<Page> pageOf(const std::string& line);
// The kind of caller the program's text for it names.
CallerKind kindOfCaller(const std::string& text);
// The program gave up a page (and said why).
bool isGiveUp(const SeenEvent& e);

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

    // The circumstances (world_circumstances.cpp).
    int runAt(std::int64_t ms) const;
    bool runEndedWithin(std::int64_t fromMs, std::int64_t toMs) const;
    std::string callName(const CallFacts& c) const;
    std::optional<std::string> ruleFor(const CallFacts& c) const;
    // The program talked to the modem then (a dial, its hang-up and pause).
    bool talkingToModem(std::int64_t ms) const;
    // The program stood still then: stopped, or behind a menu left open.
    bool standingStill(std::int64_t ms) const;
    // The call rang while the program was stopped, or its ring window ran
    // into the stop: the program cannot tell when its rings came, nor
    // which caller they were of.
    bool rungWhileStopped(const CallFacts& c) const;
    // A ring or the caller ID of the call came while the program talked to the modem.
    bool disturbed(const CallFacts& c) const;
    bool modemFaultWithin(std::int64_t fromMs, std::int64_t toMs) const;
    // The program was busy then: with a call (its rings, its page), a menu,
    // standing still, or bringing the modem back.
    bool busyAt(std::int64_t ms) const;
    // A call event of no call the world made came in the half hour before,
    // soon after noise on the line (or a dial answered with noise).
    bool noiseTakenForACallBefore(std::int64_t ms) const;
    // A call's page reached the pager of the number in between.
    bool pagedBetween(const std::string& number, std::int64_t fromMs, std::int64_t toMs) const;
    // The call rang the line again right after the user's pick-up code, which
    // let it ring out.
    bool callBackOfPickUp(const CallFacts& c) const;

    // Which calls the events and pages are for (world_matching.cpp).
    void learnCalls();
    void matchCallEvents();
    int subjectOf(const std::string& caller, long rings, std::int64_t ms, const std::string& number, bool again) const;
    // The call event that took the call in, its rings counted with those of
    // the others rung while the program was stopped, right after it ran
    // again; -1 when none did.
    int takenInAfterStall(const CallFacts& c) const;
    // A page of the call reached the pager of the number, and the program
    // went off line before it told so: it could not know the page had gone
    // and sends it again, reaching the pager then.
    bool sentAgainAfterModemFault(const CallFacts& c, const std::string& number, std::int64_t againMs) const;
    // The call event's page reached the pager of the number, or its reason
    // for not paging was given.
    bool eventCoveredFor(int event, const std::string& number) const;
    // False when the page is for no call that rang.
    bool cover(int subject, long rings, const std::string& number, std::int64_t ms, std::int64_t lineMs,
               const std::string& reason);
    void learnPages();

    // The checks of calls (world_judge_calls.cpp).
    void judgeCalls();
    void judgeCall(CallFacts& c);
    void judgeUnpaged(CallFacts& c, const std::vector<std::string>& missing);
    std::string lossOf(const CallFacts& c, std::int64_t decidedMs, std::int64_t runEndMs) const;
    // The group of a pick-up call whose rings do not fit, and why (no group
    // when they fit).
    std::pair<std::string, std::string> pickUpMisfit(const CallFacts& c) const;
    std::string misfitOf(const CallFacts& c) const;
    bool firstCallOfItsWatch(const CallFacts& c) const;

    // The checks of pages (world_judge_pages.cpp).
    void judgeReportedPages();
    void judgeDuplicates(const CallFacts& c);
    void judgeDelay(const CallFacts& c);

    // The checks of reminders and the power-failure page (world_judge_reminders.cpp).
    void judgeReminders();
    void judgePowerFailurePages();

    // The checks of the run as a whole (world_oracle.cpp).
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

}  // namespace telomira::world::oracle
