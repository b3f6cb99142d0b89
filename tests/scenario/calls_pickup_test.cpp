// Pick-up detection and the call queue, driven through the whole program:
// the modem dialogue, the status entries and the bytes of the call log.
#include <algorithm>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

const std::string waitingToDial = "Waiting to Dial          ";
const std::string processing = "Processing Another Call";

TEST_F(CallScenario, TypicalCallIsPagedAfterTheBeginDialDelay) {
    config.pickUpMode = 2;
    writeFiles({1});
    ringAt(4, 13, 1, 10);
    // While the delay runs the entry shows the rings and "Waiting to Dial".
    std::vector<std::string> during;
    probeAt(13, 2, 0, [&] { during = entries(); });
    runUntil(13, 9, 30);

    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0], entry(1, "13:01", afterRings(4, waitingToDial)));
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*4#;H0", "ATH"}));
    // 8 seconds of silence after the fourth ring, then the 105-second delay.
    EXPECT_EQ(receivedAt("ATDT"), at(13, 1, 28) + 8000 + 105000);
    EXPECT_EQ(log(), callLine(1, "13:01", 4, sentOk));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{entry(1, "13:01", afterRings(4, sentOk)), entry(2, "13:09", waitingTail)}));
}

TEST_F(CallScenario, ThirdCallSendsItsNumberTimeAndRings) {
    config.pickUpMode = 2;
    config.phoneNumbers[1][0] = "123";
    writeFiles({1});
    ringAt(3, 13, 30, 10);
    ringAt(5, 13, 45, 10);
    ringAt(2, 14, 5, 10);
    runUntil(14, 10);
    const std::vector<std::string> expected{"ATDT123@1*13:30*3#;H0", "ATH", "ATDT123@2*13:45*5#;H0", "ATH",
                                            "ATDT123@3*14:05*2#;H0", "ATH"};
    EXPECT_EQ(dialogue(), expected);
    EXPECT_EQ(expected[4].size(), 21u);
    EXPECT_EQ(log(),
              callLine(1, "13:30", 3, sentOk) + callLine(2, "13:45", 5, sentOk) + callLine(3, "14:05", 2, sentOk));
}

TEST_F(CallScenario, SimulatedCallTestsForThreeSecondsAndDialsThreeSecondsLater) {
    writeFiles({1});
    sim.keys.at(at(13, 1, 10), ScriptedKeys::functionKey(5));
    std::vector<std::string> testing, waiting;
    probeAt(13, 1, 12, [&] { testing = entries(); });
    probeAt(13, 1, 14, [&] { waiting = entries(); });
    runUntil(13, 3);

    ASSERT_EQ(testing.size(), 1u);
    EXPECT_EQ(testing[0], entry(1, "13:01", "    Testing "));
    ASSERT_EQ(waiting.size(), 1u);
    // The ring count shown and sent is callCount + 1.
    EXPECT_EQ(waiting[0], entry(1, "13:01", afterRings(2, waitingToDial)));
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH"}));
    EXPECT_EQ(receivedAt("ATDT"), at(13, 1, 16));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, "Simulation Completed     "));
    EXPECT_EQ(entries().front(), entry(1, "13:01", afterRings(2, "Simulation Completed     ")));
}

TEST_F(CallScenario, FiveDuringARealCycleChangesOnlyTheFinalText) {
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    sim.keys.at(at(13, 2, 0), ScriptedKeys::functionKey(5));
    runUntil(13, 5);
    // The delay was not shortened: 8 seconds after the second ring plus 105.
    EXPECT_EQ(receivedAt("ATDT"), at(13, 1, 16) + 8000 + 105000);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, "Simulation Completed     "));
}

TEST_F(CallScenario, PickUpCodeCallBackWithinTheWindowIsNotPaged) {
    config.pickUpMode = 2;
    writeFiles({1});
    ringAt(1, 13, 1, 10);
    ringAt(3, 13, 1, 30);  // the call-back, inside the 25-second window
    std::vector<std::string> watching;
    probeAt(13, 1, 25, [&] { watching = entries(); });
    runUntil(13, 5);

    ASSERT_EQ(watching.size(), 1u);
    EXPECT_EQ(watching[0], entry(1, "13:01", rings(1) + std::string(8, ' ') + "Checking for Pick Up Call"));
    EXPECT_TRUE(dialogue().empty());
    // The pick-up call does not count: it is logged as call 0 and the next
    // entry has the number 1 again.
    EXPECT_EQ(log(), callLine(0, "13:01", 1, "Pick Up Call Detected"));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{entry(1, "13:01", rings(1) + std::string(8, ' ') + "Pick Up Call Detected    "),
                                        entry(1, "13:05", waitingTail)}));
    EXPECT_EQ(program.s.callCount, 0);
}

// Noise on the line (or a late result) within the pick-up window is no
// ring: it is no call-back, and the one-ring call is paged.
TEST_F(CallScenario, NoiseInThePickUpWindowIsNoCallBack) {
    config.pickUpMode = 2;
    writeFiles({1});
    ringAt(1, 13, 1, 10);
    modem.sendNoise("Q#x7\r", at(13, 1, 30));
    runUntil(13, 5);
    EXPECT_EQ(log().find("Pick Up Call"), std::string::npos) << log();
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*1#;H0", "ATH"}));
}

TEST(CallPickUpCode, OtherCallsArePagedAfterTheirWindow) {
    struct Case {
        int rings;
        std::int64_t windowMs;  // the pick-up window before the delay
    };
    for (const Case c : {Case{1, 25000}, Case{2, 0}}) {
        SCOPED_TRACE(c.rings);
        CallRig rig;
        rig.config.pickUpMode = 2;
        rig.writeFiles({1});
        rig.ringAt(c.rings, 13, 1, 10);
        rig.runUntil(13, 10);
        const std::int64_t ringsEnd = rig.at(13, 1, 10) + (c.rings - 1) * 6000 + 8000;
        EXPECT_EQ(rig.receivedAt("ATDT"), ringsEnd + c.windowMs + 105000);
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", c.rings, sentOk));
    }
}

TEST_F(CallScenario, TollSaverPagesTheFirstCallAndLongCallsOnly) {
    config.pickUpMode = 3;
    writeFiles({1});
    ringAt(2, 13, 1, 10);  // first call since start-up: paged
    ringAt(3, 13, 6, 10);  // short: held back as a pick-up call
    ringAt(4, 13, 9, 10);  // paged
    runUntil(13, 14);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", "ATDT111@3*13:09*4#;H0", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk) + callLine(2, "13:06", 3, "Pick Up Call Pending") +
                         callLine(3, "13:09", 4, sentOk));
    const auto e = entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1], entry(2, "13:06", afterRings(3, "Pick Up Call Pending     ")));
}

TEST_F(CallScenario, ALaterCallTakenForAPickUpCallLeavesTheEarlierPageToGoOut) {
    // The delay runs from the cycle's first call: a short call in it is the
    // toll saver's pick-up call, and the page of the call before it still
    // goes out, at its time, in an entry of its own.
    config.pickUpMode = 3;
    config.dialStartMode = 2;
    writeFiles({1});
    ringAt(2, 13, 1, 10);  // the first call since start-up: paged
    ringAt(5, 13, 6, 10);  // paged
    ringAt(2, 13, 7, 0);   // in the delay of the call before: a pick-up call
    runUntil(13, 12);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", "ATDT111@3*13:06*5#;H0", "ATH"}));
    EXPECT_EQ(receivedAt("ATDT", 2), at(13, 6, 10) + 105'000);
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk) + callLine(2, "13:06", 5, processing) +
                         callLine(3, "13:07", 2, "Pick Up Call Pending") +
                         callPrefix(printForm(3), "13:07", " *Page* ") + sentOk + "\r\n");
}

TEST_F(CallScenario, AssumeModeIgnoresTheNextCallsAfterAPage) {
    config.pickUpMode = 1;
    config.pickUpsPerCall = 2;
    writeFiles({1});
    ringAt(2, 13, 1, 10);  // paged
    ringAt(2, 13, 5, 10);  // ignored
    ringAt(2, 13, 6, 10);  // ignored
    ringAt(2, 13, 7, 10);  // paged, as call 2
    runUntil(13, 12);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", "ATDT111@2*13:07*2#;H0", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk) + callLine(2, "13:05", 2, "Pick up Call - Ignored") +
                         callLine(2, "13:06", 2, "Pick up Call - Ignored") + callLine(2, "13:07", 2, sentOk));
    const auto e = entries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[1], entry(2, "13:05", afterRings(2, "Pick up Call - Ignored   ")));
    EXPECT_EQ(e[2], entry(2, "13:06", afterRings(2, "Pick up Call - Ignored   ")));
    EXPECT_EQ(e[4], entry(3, "13:12", waitingTail));
    EXPECT_EQ(program.s.pickUpsToIgnore, 2) << "counting starts again after the second page";
}

TEST(CallQueue, SecondCallDuringTheDelayJoinsTheCycle) {
    struct Case {
        Int dialStartMode;
        std::int64_t dialAfterFirstRingMs;
    };
    // Mode 1: the delay restarts after the second call's rings (first ring
    // at +60 s, second at +66 s, 8 s of silence). Mode 2: it runs from the
    // moment the first call was seen.
    for (const Case c : {Case{1, 66000 + 8000 + 105000}, Case{2, 105000}}) {
        SCOPED_TRACE(c.dialStartMode);
        CallRig rig;
        rig.config.dialStartMode = c.dialStartMode;
        rig.writeFiles({1});
        rig.ringAt(3, 13, 1, 10);
        rig.ringAt(2, 13, 2, 10);
        rig.runUntil(13, 9, 30);
        // One cycle for both: the second call's number and time, the rings of both.
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111@2*13:02*5#;H0", "ATH"}));
        EXPECT_EQ(rig.receivedAt("ATDT"), rig.at(13, 1, 10) + c.dialAfterFirstRingMs);
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 3, processing) + CallRig::callLine(2, "13:02", 2, sentOk));
        // clang-format off
        EXPECT_EQ(rig.entries(), (std::vector<std::string>{entry(1, "13:01", afterRings(3, processing)),
                                                           entry(2, "13:02", afterRings(2, sentOk)),
                                                           entry(3, "13:09", waitingTail)}));
        // clang-format on
    }
}

TEST_F(CallScenario, PickUpCodeWithACallPendingPagesTheCallBack) {
    config.pickUpMode = 2;
    writeFiles({1});
    ringAt(3, 13, 1, 10);  // call 1, waiting to dial
    ringAt(1, 13, 2, 10);  // call 2 joins: one ring, so the window opens
    ringAt(2, 13, 2, 30);  // the call-back within the window
    runUntil(13, 9);
    // The call-back is counted under callCount, one below its entry.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:02*5#;H0", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 3, processing) + callLine(1, "13:02", 1, "Pick Up Call Detected") +
                         callLine(1, "13:02", 2, sentOk));
    const auto e = entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], entry(1, "13:01", afterRings(3, processing)));
    EXPECT_EQ(e[1], entry(2, "13:02", rings(1) + std::string(8, ' ') + "Pick Up Call Detected    "));
    EXPECT_EQ(e[2], entry(2, "13:02", afterRings(2, sentOk)));
}

TEST_F(CallScenario, ModemOffLineWhileRingsAreCountedReinitialises) {
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    // The second ring arrives garbled: not the RING code.
    probeAt(13, 1, 13, [&] { modem.enableFaults(FaultPlan{7, 0.0, 1.0, true, false}); });
    probeAt(13, 1, 17, [&] { modem.enableFaults(FaultPlan{}); });
    runUntil(13, 5);
    EXPECT_TRUE(dialogue().empty());
    EXPECT_EQ(log(), callLine(1, "13:01", 1, "Modem off Line ??? - Reinitializing"));
    const auto e = entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], entry(1, "13:01", "    Checking    Modem off line??? - Reinitializing"));
    // The loop came back through its entry: call counting starts again.
    EXPECT_EQ(e[1], entry(1, "13:05", waitingTail));
    int initLines = 0;
    for (const auto& line : modem.receivedLines()) initLines += line.text.starts_with("ATV0E0");
    EXPECT_EQ(initLines, 2);
}

}  // namespace
}  // namespace telomira::callstest

namespace telomira::callstest {
namespace {

// Noise taken for a call puts the modem off line; the recovery's escape
// and ATH go to a modem known on hook, so a call ringing meanwhile (its
// RING, its caller-ID block) is the line's, not a far end's text: it is
// counted and paged once the modem is back.
TEST(CallRungInTheRecovery, IsCountedAndPaged) {
    for (const bool callerId : {false, true}) {
        SCOPED_TRACE(callerId ? "with its caller ID" : "without caller ID");
        CallRig rig;
        rig.writeFiles({1});
        rig.program.options.pageCallerId = true;
        rig.modem.sendNoise("ZZZ\r", rig.at(13, 1, 0));
        // The pause ends at 13:01:02, the escape's listening 5 s later.
        rig.modem.ring(1, rig.at(13, 1, 3), callerId ? "NMBR=5557777\r" : "");
        rig.runUntil(13, 6);
        EXPECT_NE(rig.log().find("Modem off Line"), std::string::npos) << rig.log();
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{
                                      callerId ? "ATDT111@1*5557777*13:01*1#;H0" : "ATDT111@1*13:01*1#;H0", "ATH"}));
    }
}

// A call that rings the moment a cycle ends (the hang-up's replies read,
// its pause over, the loop starting again) is never discarded with those
// replies: it is counted with all its rings and the time it came, and its
// caller-ID block stays with it, whatever millisecond its first item hits.
TEST(RingAtCycleEnd, IsCountedWithAllItsRingsAndItsCaller) {
    const auto cycleEndMs = [] {
        CallRig rig;
        rig.writeFiles({1});
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 10);
        // ATH is answered OK after the modem's command time, then the pause.
        return rig.receivedAt("ATH") + HayesTiming{}.commandMs + 2000;
    }();
    struct Case {
        std::int64_t afterEndMs;
        bool callerIdFirst;  // the block right before the first RING, as V.253 modems send it
    };
    // clang-format off
    const Case cases[] = {{-1900, false}, {-1, false}, {0, false}, {1, false}, {5, false},
                          {-1, true},     {0, true},   {3, true}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.afterEndMs << " ms after the cycle's end" << (c.callerIdFirst ? ", caller ID first" : ""));
        CallRig rig;
        rig.config.pickUpMode = 3;  // toll saver: a call counted short would be taken for a pick-up call
        rig.writeFiles({1});
        rig.program.options.pageCallerId = true;
        rig.ringAt(2, 13, 1, 10);
        const std::int64_t ringMs = cycleEndMs + c.afterEndMs;
        if (c.callerIdFirst) {
            rig.modem.ring(4, ringMs, "NMBR=5551234\r", HayesModem::CallerIdAt::first);
        } else {
            rig.modem.ring(4, ringMs);
        }
        rig.runUntil(13, 12);
        const std::string ringAt = rig.hhmm(ringMs);
        const std::string page =
            c.callerIdFirst ? "ATDT111@2*5551234*" + ringAt + "*4#;H0" : "ATDT111@2*" + ringAt + "*4#;H0";
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 2, sentOk) + CallRig::callLine(2, ringAt, 4, sentOk));
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", page, "ATH"}));
        EXPECT_EQ(rig.modem.ringsSent(), 6);
    }
}

// The program stops (SIGSTOP, a machine too busy to run it) after a call's
// first RING while the line rings on: the RINGs read when it runs again may
// have come at any time in the stop. They are the call's, and the call is
// paged, the status panel saying why, never taken for a pick-up call by its
// rings: not as the call-back of the pick-up code, not as a short
// toll-saver call. A stop with nothing rung in it leaves the call as it was.
TEST(CallsBehindAStop, ArePagedNeverTakenForAPickUpCall) {
    const std::string stoodStill = "    The program stood still while the rings came: their times are unknown, so";
    struct Case {
        const char* what;
        Long pickUpMode;
        int rings;        // 6 s apart from 13:04:00, or 13:04:10
        bool ringsLater;  // the program stops while it waits for a call
        int stopSeconds;  // from 13:04:02, or 13:04:05
        std::string page;
        bool notice;
    };
    const Case cases[] = {
        {"the pick-up code: the later RINGs are no call-back", 2, 5, false, 30, "ATDT111@2*13:04*5#;H0", true},
        {"toll saver: a short call is no pick-up call", 3, 2, false, 30, "ATDT111@2*13:04*2#;H0", true},
        {"a stop shorter than the ring window", 2, 5, false, 7, "ATDT111@2*13:04*5#;H0", true},
        {"nothing rang in the stop", 2, 1, false, 30, "ATDT111@2*13:04*1#;H0", false},
        // The wait for a call ends at the next minute, long after the stop:
        // the RINGs read together tell it.
        {"toll saver: stopped before the first ring", 3, 2, true, 20, "ATDT111@2*13:04*2#;H0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.config.pickUpMode = c.pickUpMode;
        rig.writeFiles({1});
        // The first call of a run is paged in toll saver mode whatever its rings.
        rig.ringAt(4, 13, 0, 10);
        rig.ringAt(c.rings, 13, 4, c.ringsLater ? 10 : 0);
        const std::int64_t stopAt = rig.at(13, 4, c.ringsLater ? 5 : 2), stopEnd = stopAt + c.stopSeconds * 1000LL;
        rig.sim.waiter.at(stopAt, [&rig, stopEnd] { rig.sim.waiter.advanceTo(stopEnd); });
        rig.runUntil(13, 9);
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111@1*13:00*4#;H0", "ATH", c.page, "ATH"}));
        const std::vector<std::string> e = rig.entries();
        EXPECT_EQ(std::find(e.begin(), e.end(), stoodStill) != e.end(), c.notice);
        EXPECT_EQ(rig.log().find("Pick Up Call"), std::string::npos) << rig.log();
    }
}

// The pick-up code behind a menu: one ring, the settings menu opened two
// seconds into "Checking for Pick Up Call", a ring 7 seconds after the
// window ended, ESC. The ring came too late for the call-back: the call is
// paged and the ring is a call of its own.
TEST_F(CallScenario, TheCallBackBehindAMenuIsTimedByWhenItCame) {
    config.pickUpMode = 2;
    writeFiles({1});
    ringAt(1, 13, 1, 0);  // the ring window ends 13:01:08, the pick-up window 13:01:33
    sim.keys.at(at(13, 1, 10), ScriptedKeys::functionKey(2));
    ringAt(1, 13, 1, 40);
    sim.keys.at(at(13, 1, 50), ScriptedKeys::escape());
    runUntil(13, 6);
    EXPECT_EQ(log().find("Pick Up Call Detected"), std::string::npos) << log();
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@2*13:01*2#;H0", "ATH"}));
}

// When the dial of a page's second number goes out: a call of 13:01 paged
// to 111 and 222.
std::int64_t secondNumberDialledMs() {
    CallRig rig;
    rig.writeFiles({1, 2});
    rig.ringAt(2, 13, 1, 0);
    rig.runUntil(13, 5);
    return rig.receivedAt("ATDT222");
}

// A call that rings while a page goes out to two numbers: the line is off
// hook for each dial, so only the ring that falls between the two numbers
// is heard. The count of one is short, not a one-ring call: the call is
// paged, the status panel saying why, never taken for the pick-up code
// (a later call within the window is no call-back) nor for toll saver's
// short pick-up call.
TEST(CallRungThroughADial, IsPagedNeverTakenForAPickUpCall) {
    const std::string notice = "    A page was dialled while the call rang: not all its rings were heard, so the";
    const std::int64_t secondDialMs = secondNumberDialledMs();
    for (const Long mode : {Long{2}, Long{3}}) {
        SCOPED_TRACE(mode == 2 ? "the pick-up code" : "toll saver");
        CallRig rig;
        rig.config.pickUpMode = mode;
        rig.writeFiles({1, 2});
        rig.ringAt(2, 13, 1, 0);
        // Four rings 6 s apart: the first in the dial of 111, the second
        // between the numbers, the rest in the dial of 222.
        rig.modem.ring(4, secondDialMs - 9000);
        // Well after the line is free, yet within the pick-up window that
        // would follow the heard ring's count.
        rig.modem.ring(3, secondDialMs + 30'000);
        rig.runUntil(13, 9);
        EXPECT_EQ(rig.log().find("Pick Up Call"), std::string::npos) << rig.log();
        const std::vector<std::string> e = rig.entries();
        EXPECT_NE(std::find(e.begin(), e.end(), notice), e.end()) << rig.program.s.statusLine;
        // The later call joins the cycle: one page for both, their rings summed.
        EXPECT_EQ(rig.dialogue(),
                  (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", "ATDT222@1*13:01*2#;H0", "ATH",
                                            "ATDT111@3*13:03*4#;H0", "ATH", "ATDT222@3*13:03*4#;H0", "ATH"}));
        EXPECT_EQ(rig.modem.ringsMissed(), 3);
    }
}

// After a call heard between two numbers' dials its ring window runs on
// from when the line is free, for the rings the dials kept it from
// bringing. A caller-ID block that comes after the window of that ring is
// not the call's (a call sends it once, before its second ring): it
// begins the next call, which is counted as a call of its own.
TEST(CallerIdAfterADial, BeginsTheNextCall) {
    const std::int64_t secondDialMs = secondNumberDialledMs();
    CallRig rig;
    rig.writeFiles({1, 2});
    rig.program.options.pageCallerId = true;
    rig.ringAt(2, 13, 1, 0);
    rig.modem.ring(4, secondDialMs - 9000);  // heard once, between the numbers
    // Some 5 s after the line is free, its caller ID right before its first ring.
    rig.modem.ring(2, secondDialMs + 19'000, "NMBR=5557777\r", HayesModem::CallerIdAt::first);
    rig.runUntil(13, 9);
    const std::string log = rig.log();
    const std::string heardAt = rig.hhmm(secondDialMs - 3000), nextAt = rig.hhmm(secondDialMs + 19'000);
    EXPECT_NE(log.find(CallRig::callPrefix(" 2 ", heardAt, " 1 ")), std::string::npos) << log;
    EXPECT_NE(log.find(CallRig::callPrefix(" 3 ", nextAt, " 2 ")), std::string::npos) << log;
    EXPECT_EQ(rig.dialogue().at(4), "ATDT111@3*5557777*" + nextAt + "*3#;H0");
}

}  // namespace
}  // namespace telomira::callstest
