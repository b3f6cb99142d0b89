// The callers file through the whole program: an ignored caller, a pick-up
// caller and an unlisted one as the modem's caller-ID rings bring them; a
// caller hung up on while its call still rings, as soon as the rule can
// tell; a cycle that gathered an ignored or hung-up call still pages for
// its paged one; the
// file read again when it changed or when asked (only what changed, at a
// bounded rate, told once), a bad line told and the rest applied, a
// missing file leaving every call to the pick-up rules.
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "sim/caller_id_block.h"

namespace telomira::callstest {
namespace {

const std::string callersFile = "callers.txt";
const std::string eventsFile = "events.jsonl";
const std::string callerIgnored = "Caller Ignored           ";
const std::string hungUpOn = "Caller Hung Up On        ";

void useCallers(CallRig& rig, const std::string& text) {
    rig.program.options.callersFile = callersFile;
    rig.program.options.eventsFile = eventsFile;
    rig.sim.files.put(callersFile, text);
}

void ringFrom(CallRig& rig, int count, int hour, int minute, int second, const std::string& number) {
    rig.modem.ring(count, rig.at(hour, minute, second), CallerIdBlock::of("0305", "1301", number).text());
}

std::string events(CallRig& rig) { return rig.sim.eventsFile.files[eventsFile]; }

bool hasEvent(CallRig& rig, const std::string& part) { return events(rig).find(part) != std::string::npos; }

TEST_F(CallScenario, EachCallerGetsWhatItsRuleSays) {
    useCallers(*this,
               "ignore 800*      # toll free\n"
               "pickup 555-1234  # the user's own mobile\n"
               "ignore unknownx\n"
               "page *\n");
    writeFiles({1});
    std::string panelAtStart;
    probeAt(13, 0, 30, [&] {
        for (int row = 8; row <= Screen::rows; ++row) panelAtStart += program.screen.text(row) + "\n";
    });
    ringFrom(*this, 4, 13, 1, 10, "18005550000");
    ringFrom(*this, 2, 13, 5, 0, "5551234");
    ringFrom(*this, 4, 13, 9, 0, "5559999");
    runUntil(13, 13);

    // Only the unlisted caller is paged, as call 2: the pick-up call was
    // taken back as the pick-up mode takes its pick-up calls.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@2*13:09*4#;H0", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 4, "Caller Ignored") + callLine(2, "13:05", 2, "Pick Up Call Detected") +
                         callLine(2, "13:09", 4, sentOk));
    // The bad line's notice, broken at a word to fit the row, then the
    // entries (each with the clock of the loop start that opened it).
    const std::string problem = "Callers file line 3: \"unknownx\" is not digits with * and ?, private, outofarea";
    EXPECT_EQ(entries(),
              (std::vector<std::string>{problem, "or unknown", entry(1, "13:01", afterRings(4, callerIgnored)),
                                        entry(2, "13:04", afterRings(2, "Pick Up Call Detected    ")),
                                        entry(2, "13:08", afterRings(4, sentOk)), entry(3, "13:13", waitingTail)}));

    EXPECT_TRUE(
        hasEvent(*this, R"("event":"call","call":1,"rings":4,"caller":"18005550000","decision":"ignore","rule":1})"))
        << events(*this);
    EXPECT_TRUE(
        hasEvent(*this, R"("event":"call","call":2,"rings":2,"caller":"5551234","decision":"pickup","rule":2})"));
    EXPECT_TRUE(hasEvent(
        *this, R"("event":"pick-up","call":2,"rings":2,"caller":"5551234","result":"Pick Up Call Detected"})"));
    EXPECT_TRUE(hasEvent(*this, R"("event":"call","call":2,"rings":4,"caller":"5559999","decision":"page","rule":4})"));
    // The bad line was told (on row 25 with a beep, then kept by the panel)
    // and in the events; the rest applied.
    EXPECT_NE(panelAtStart.find(problem), std::string::npos) << panelAtStart;
    EXPECT_TRUE(hasEvent(
        *this,
        R"("event":"callers-file","result":"Callers file line 3: \"unknownx\" is not digits with * and ?, private, outofarea or unknown"})"));
    // The summary says how many lines were refused, and the first.
    EXPECT_TRUE(hasEvent(
        *this,
        R"("event":"callers-file","result":"3 rules in force; 1 line refused, the first: line 3: \"unknownx\" is not digits with * and ?, private, outofarea or unknown"})"))
        << events(*this);
}

// A pick-up caller is taken as the pick-up mode takes its pick-up calls,
// whatever its rings (in assume mode using up a pick-up call to ignore); a
// caller a page rule names is paged as usual, the pick-up mode included,
// and one an always rule names is paged even when its rings would have made
// it a pick-up call. An unlisted call after it is paged.
TEST(CallersScenario, ARuleDecidesAsThePickUpModeTakesItsPickUpCalls) {
    struct Case {
        const char* what;
        Long pickUpMode;
        Int pickUpsPerCall;
        const char* rules;
        int rings;
        std::string result;  // of the second call
        long nextCall;       // the number of the call after it
    };
    const Case cases[] = {
        {"confirm: detected, not counted", 0, 0, "pickup 5551234\n", 4, "Pick Up Call Detected", 2},
        {"assume: ignored, not counted", 1, 0, "pickup 5551234\n", 4, "Pick up Call - Ignored", 2},
        {"assume: ignored, using up the pick-up to ignore", 1, 1, "pickup 5551234\n", 4, "Pick up Call - Ignored", 2},
        {"pick-up code, one ring: detected at once, no window", 2, 0, "pickup 5551234\n", 1, "Pick Up Call Detected",
         2},
        {"toll saver: pending, counted", 3, 0, "pickup 5551234\n", 5, "Pick Up Call Pending", 3},
        {"toll saver, the catch-all page rule: pending by its 2 rings", 3, 0, "page *\n", 2, "Pick Up Call Pending", 3},
        {"toll saver, an always rule: paged despite 2 rings", 3, 0, "always 555*\npage *\n", 2, sentOk, 3},
        {"pick-up code, one ring, a hangup rule: hung up on, no call-back window, counted", 2, 0,
         "hangup 5551234\npage *\n", 1, "Caller Hung Up On", 3},
        {"toll saver, a hangup rule: hung up on, not pending, counted", 3, 0, "hangup 5551234\n", 1,
         "Caller Hung Up On", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.config.pickUpMode = c.pickUpMode;
        rig.config.pickUpsPerCall = c.pickUpsPerCall;
        useCallers(rig, c.rules);
        rig.writeFiles({1});
        ringFrom(rig, 4, 13, 1, 10, "5550000");  // unlisted: paged as call 1
        ringFrom(rig, c.rings, 13, 5, 0, "5551234");
        ringFrom(rig, 4, 13, 9, 0, "5559999");  // unlisted
        rig.runUntil(13, 13);
        const std::string log = rig.log();
        const std::string second = CallRig::callLine(2, "13:05", c.rings, c.result);
        EXPECT_NE(log.find(second), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with(CallRig::callLine(c.nextCall, "13:09", 4, sentOk))) << log;
        // Two pages and their ATH, a third page's, or the hang-up's ATH.
        const std::size_t lines = c.result == sentOk ? 6u : c.result == "Caller Hung Up On" ? 5u : 4u;
        EXPECT_EQ(rig.dialogue().size(), lines);
        EXPECT_EQ(rig.program.s.callCount, c.nextCall);
    }
}

// A caller a hangup rule names is answered (ATH1) while its call still
// rings, as soon as the rule can tell: at its number or withheld mark (the
// rest of the block and a RING sent with it still taken), at the second
// ring when no caller ID came at all. The line is held a moment, hung up
// (ATH answered), and the call ends "Caller Hung Up On", counted, no page.
TEST(CallersScenario, AHangUpCallerIsAnsweredWhileItRingsAndDroppedAtOnce) {
    CallerIdBlock named = CallerIdBlock::of("0305", "1301", "9005550000", "ACME SALES");
    CallerIdBlock voiceModem = named;
    voiceModem.voiceModemShape = true;
    struct Case {
        const char* what;
        std::string block;  // none: no caller ID
        HayesModem::CallerIdAt at;
        long rings;
        int answeredAfterSeconds;  // from the first ring
        const char* fields;        // of the call event, from "rings"
    };
    using At = HayesModem::CallerIdAt;
    const Case cases[] = {
        {"the number between the first and second ring", named.text(), At::afterFirstRing, 1, 2,
         R"("rings":1,"caller":"9005550000","name":"ACME SALES","decision":"hangup","rule":2})"},
        {"the block before the first RING, as iaxmodem sends it", voiceModem.text(), At::first, 1, 0,
         R"("rings":1,"caller":"9005550000","name":"ACME SALES","decision":"hangup","rule":2})"},
        {"a withheld number", CallerIdBlock::withheld("P").text(), At::afterFirstRing, 1, 2,
         R"("rings":1,"caller":"Private","decision":"hangup","rule":3})"},
        {"no caller ID at all: known at the second ring", "", At::afterFirstRing, 2, 6,
         R"("rings":2,"decision":"hangup","rule":4})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        useCallers(rig, "page 555*\nhangup 900*\nhangup private\nhangup unknown\n");
        rig.writeFiles({1});
        const std::int64_t firstRingMs = rig.at(13, 1, 10);
        rig.modem.ring(6, firstRingMs, c.block, c.at);
        const std::int64_t answeredMs = firstRingMs + c.answeredAfterSeconds * 1000;
        std::string whileHangingUp;
        rig.sim.waiter.at(answeredMs + 1000, [&] { whileHangingUp = rig.entries().back(); });
        rig.runUntil(13, 4);

        EXPECT_EQ(rig.receivedAt("ATH1"), answeredMs);
        const std::int64_t onHookMs = rig.receivedAt("ATH", 2);
        ASSERT_EQ(rig.modem.receivedLines().back().text, "ATH") << "nothing after the hang-up";
        EXPECT_GE(onHookMs - answeredMs, 2000) << "held a moment";
        EXPECT_EQ(whileHangingUp, entry(1, "13:01", afterRings(c.rings, "Hanging Up on Caller     ")));
        // The caller's side: answered, then ended; it rang no more.
        ASSERT_EQ(rig.modem.incomingCalls().size(), 1u);
        EXPECT_EQ(rig.modem.incomingCalls()[0].answeredMs, answeredMs);
        EXPECT_EQ(rig.modem.incomingCalls()[0].endedMs, onHookMs);
        EXPECT_EQ(rig.modem.ringsSent(), c.rings);
        EXPECT_FALSE(rig.modem.offHook());

        EXPECT_EQ(rig.dialogue(), std::vector<std::string>{"ATH"}) << "no page";
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", c.rings, "Caller Hung Up On"));
        const std::vector<std::string> shown = rig.entries();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], entry(1, "13:01", afterRings(c.rings, hungUpOn)));
        EXPECT_EQ(shown[1], entry(2, "13:04", waitingTail)) << "the call stays counted";
        EXPECT_TRUE(hasEvent(rig, std::string(R"("event":"call","call":1,)") + c.fields)) << events(rig);
    }
}

// A call without caller ID that stops after one ring could be told only
// once its rings were over: the caller has gone, the line is not taken,
// and the call is ignored (its decision still the hangup rule's).
TEST(CallersScenario, AHangUpCallerThatRangOutBeforeTheRuleCouldTellIsIgnored) {
    CallRig rig;
    useCallers(rig, "hangup unknown\n");
    rig.writeFiles({1});
    rig.modem.ring(1, rig.at(13, 1, 10));
    rig.runUntil(13, 4);
    EXPECT_EQ(rig.receivedAt("ATH1"), -1) << "the line is not taken";
    EXPECT_TRUE(rig.dialogue().empty()) << "no page";
    EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 1, "Caller Ignored"));
    EXPECT_EQ(rig.entries().front(), entry(1, "13:01", afterRings(1, callerIgnored)));
    EXPECT_TRUE(hasEvent(rig, R"("event":"call","call":1,"rings":1,"decision":"hangup","rule":1})")) << events(rig);
}

// An ignored or hung-up call gathered into a cycle: the earlier call's
// page goes on as it would have, its delay not moved by the hang-up.
TEST(CallersScenario, ACallDecidedInACycleLeavesThePageToThePagedCall) {
    struct Case {
        const char* rules;
        long rings;  // counted for the decided call
        std::string result;
        std::vector<std::string> dialogue;
    };
    const Case cases[] = {
        {"ignore 800*\n", 3, callerIgnored, {"ATDT111@2*13:01*4#;H0", "ATH"}},
        {"hangup 800*\n", 1, hungUpOn, {"ATH", "ATDT111@2*13:01*4#;H0", "ATH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        CallRig rig;
        useCallers(rig, c.rules);
        rig.writeFiles({1});
        ringFrom(rig, 4, 13, 1, 10, "5551234");
        ringFrom(rig, 3, 13, 2, 0, "8005550000");
        rig.runUntil(13, 6);
        // The page carries the paged call's time and rings (the call number
        // is the count of calls, as in every gathered cycle) and goes out
        // when that call's delay ends: its last ring at 13:01:28, the
        // window, 105 seconds.
        EXPECT_EQ(rig.dialogue(), c.dialogue);
        EXPECT_EQ(rig.receivedAt("ATDT"), rig.at(13, 1, 28) + 8000 + 105000);
        const std::vector<std::string> shown = rig.entries();
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown[0], entry(1, "13:01", afterRings(4, "Processing Another Call")));
        const std::string decided = entry(2, "13:02", afterRings(c.rings, c.result));
        EXPECT_EQ(shown[1].substr(0, decided.size()), decided);
        EXPECT_EQ(shown[2], labelledEntry(2, "13:02", c.rings, " *Page* ", sentOk));
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 4, "Processing Another Call") +
                                 CallRig::callLine(2, "13:02", c.rings, trimRight(c.result)) +
                                 CallRig::callPrefix(printForm(2), "13:02", " *Page* ") + sentOk + "\r\n");
    }
}

TEST_F(CallScenario, AfterAPickUpCodeTheCallBackARuleIgnoresLeavesThePageOfTheCallBefore) {
    // Call 1 waits to dial; a one-ring call joins, and its call-back in the
    // window is from a caller the rules ignore: the page goes on with call
    // 1's time, caller and rings, not those of the pick-up code call.
    config.pickUpMode = 2;
    program.options.pageCallerId = true;
    useCallers(*this, "ignore 800*\n");
    writeFiles({1});
    ringFrom(*this, 4, 13, 1, 10, "5551234");
    ringFrom(*this, 1, 13, 2, 0, "5559999");
    ringFrom(*this, 2, 13, 2, 20, "8005550000");
    runUntil(13, 8);
    const std::vector<std::string> sent = dialogue();
    ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
    EXPECT_TRUE(sent[0].ends_with("*5551234*13:01*4#;H0")) << sent[0];
    EXPECT_NE(log().find(" *Page* \t" + sentOk), std::string::npos) << log();
}

// Calls rung while the program stood still come in as one, with the caller
// the modem said last: that caller's rule cannot speak for the calls
// before it. Whatever it says (ignore, pickup, hangup), the call is paged
// with all its rings; a rule that pages still decides.
TEST(CallersScenario, ARuleKeepsNoCallBehindAStopFromBeingPaged) {
    const char* const rules[] = {"ignore 5559999\npage *\n", "pickup 5559999\npage *\n", "hangup 5559999\npage *\n",
                                 "always 5559999\n"};
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        CallRig rig;
        useCallers(rig, rule);
        rig.writeFiles({1});
        rig.program.options.pageCallerId = true;
        // The program stops at 13:04:02 for 40 s; an unlisted caller rings
        // twice at 13:04:00, the listed one three times from 13:04:20.
        ringFrom(rig, 2, 13, 4, 0, "5551111");
        ringFrom(rig, 3, 13, 4, 20, "5559999");
        const std::int64_t stopAt = rig.at(13, 4, 2), stopEnd = stopAt + 40'000;
        rig.sim.waiter.at(stopAt, [&rig, stopEnd] { rig.sim.waiter.advanceTo(stopEnd); });
        rig.runUntil(13, 9);
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111@1*5559999*13:04*5#;H0", "ATH"}));
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:04", 5, sentOk));
        const std::vector<ReceivedLine> lines = rig.modem.receivedLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const ReceivedLine& l) { return l.text == "ATH1"; }), 0)
            << "no caller was answered";
    }
}

TEST_F(CallScenario, TheFileIsReadAgainWhenItChangesOrWhenAskedAndAMissingOneLeavesNoRule) {
    useCallers(*this, "ignore *\n");
    writeFiles({1});
    std::vector<std::string> patternsSeen;
    auto look = [&](int minute, int second) {
        probeAt(13, minute, second, [&] {
            std::string patterns;
            for (const CallerRule& rule : station.line.callerRules.rules)
                patterns += std::string(callerActionText(rule.action)) + " " + rule.pattern + ";";
            patternsSeen.push_back(patterns);
        });
    };
    look(0, 10);
    probeAt(13, 0, 20, [&] { sim.files.put(callersFile, "page 555*\n"); });
    look(0, 30);  // the time is looked at no more than once a minute
    look(1, 30);
    probeAt(13, 1, 40, [&] {
        sim.files.put(callersFile, "pickup 5551234\nignore 800*\n");
        sim.waiter.rereadRequested = true;  // SIGUSR1
    });
    look(1, 41);
    probeAt(13, 1, 50, [&] {
        sim.files.remove(callersFile);
        sim.waiter.rereadRequested = true;
    });
    look(1, 51);
    ringFrom(*this, 4, 13, 2, 0, "8005550000");
    runUntil(13, 5);
    EXPECT_EQ(patternsSeen,
              (std::vector<std::string>{"ignore *;", "ignore *;", "page 555*;", "pickup 5551234;ignore 800*;", ""}));
    // Without the file the caller no longer decides: the call is paged.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:02*4#;H0", "ATH"}));
    // The call still carries its decision: no rule decided it.
    EXPECT_TRUE(hasEvent(*this, R"("event":"call","call":1,"rings":4,"caller":"8005550000","decision":"unmatched"})"));
    EXPECT_TRUE(hasEvent(*this, R"("result":"Callers file callers.txt not found; every call is paged"})"));
}

// SIGUSR1 two hundred times a second: a file that did not change is not
// read again, one that changes is read at most once a second (a change
// within the second when it is over), and each change is told once.
TEST_F(CallScenario, AStormOfRequestsReadsOnlyWhatChangedAtMostOnceASecondAndTellsItOnce) {
    useCallers(*this, "ignore 800*\n");
    writeFiles({1});
    const auto storm = [&](std::int64_t fromMs, int requests) {
        for (int i = 0; i < requests; ++i) sim.waiter.at(fromMs + i * 5, [&] { sim.waiter.rereadRequested = true; });
    };
    std::vector<int> reads;
    std::vector<std::string> patterns;
    const auto look = [&](std::int64_t ms) {
        sim.waiter.at(ms, [&] {
            reads.push_back(sim.files.readCount);
            patterns.push_back(station.line.callerRules.rules.empty() ? "" : station.line.callerRules.rules[0].pattern);
        });
    };
    look(at(13, 0, 10));
    storm(at(13, 0, 20), 1000);  // five seconds of an unchanged file
    look(at(13, 0, 30));
    sim.waiter.at(at(13, 0, 40), [&] { sim.files.put(callersFile, "ignore 900*\n"); });
    sim.waiter.at(at(13, 0, 40) + 300, [&] { sim.files.put(callersFile, "ignore 700*\n"); });
    storm(at(13, 0, 40), 600);
    look(at(13, 0, 40) + 600);
    look(at(13, 0, 45));
    runUntil(13, 2);
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[1], reads[0]) << "an unchanged file was read again";
    EXPECT_EQ(reads[2], reads[0] + 1);
    EXPECT_EQ(reads[3], reads[0] + 2) << "the second change, once its second was over";
    EXPECT_EQ(patterns, (std::vector<std::string>{"800*", "800*", "900*", "700*"}));
    EXPECT_EQ(sim.files.readCount, reads[3]) << "the minute's look read nothing new";
    std::size_t told = 0;
    for (std::size_t at = events(*this).find("callers-file"); at != std::string::npos;
         at = events(*this).find("callers-file", at + 1))
        ++told;
    EXPECT_EQ(told, 3u) << events(*this);
}

TEST_F(CallScenario, WithoutTheOptionTheFileIsNeverRead) {
    sim.files.put(callersFile, "ignore *\n");
    program.options.eventsFile = eventsFile;
    writeFiles({1});
    ringFrom(*this, 4, 13, 1, 10, "8005550000");
    runUntil(13, 5);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*4#;H0", "ATH"}));
    EXPECT_TRUE(station.line.callerRules.rules.empty());
    EXPECT_FALSE(hasEvent(*this, "callers-file"));
    EXPECT_FALSE(hasEvent(*this, "decision"));
}

}  // namespace
}  // namespace telomira::callstest
