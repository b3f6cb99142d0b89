// No page is lost to one modem fault: a call (or a reminder) whose cycle a
// fault cut short is paged once more after the off-line recovery, in an
// entry and a log line marked " *Again*"; only when that attempt fails too
// is it lost. A fault before the cycle has anything to page sends nothing.
#include <functional>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

const std::string message = "ATDT111@1*13:01*2#;H0";
const std::string offLine = "    Modem off line??? - Reinitializing";

// The device goes away at one time of the scenario's day and comes back at another.
void loseDevice(CallRig& rig, int minute, int second, int backMinute, int backSecond) {
    rig.probeAt(13, minute, second, [&rig] { rig.sim.serial.deviceLost = true; });
    rig.probeAt(13, backMinute, backSecond, [&rig] { rig.sim.serial.deviceLost = false; });
}

// While the device is away its path leads to another device now and then
// (other programs take its number and free it again): five flips in 16 s.
void flipAwayReason(CallRig& rig) {
    loseDevice(rig, 2, 0, 2, 40);
    for (int second = 8; second < 28; second += 4) {
        const bool other = second % 8 == 0;
        rig.probeAt(13, 2, second, [&rig, other] {
            rig.sim.serial.deviceLost = !other;
            rig.sim.serial.otherDevice = other;
        });
    }
    rig.probeAt(13, 2, 40, [&rig] { rig.sim.serial.otherDevice = false; });
}

TEST(PageAgain, ACallCutShortByAModemFaultIsPagedOnceMoreWithTheSameMessage) {
    // A call of 2 rings at 13:01:10; its dial would start at 13:03:09.
    struct Case {
        const char* fault;
        std::function<void(CallRig&)> bringAbout;
        std::vector<std::string> dialogue;
        std::vector<std::string> entries;  // the last one's clock is the end of the run
        std::string log;
    };
    const std::string lostCause = "    Modem failure: serial device /dev/ttyS1 was lost: Input/output error";
    const std::string awaited = "    Waiting for the modem on /dev/ttyS1: No such file or directory";
    const Case cases[] = {
        {"the device lost in the begin-dial delay",
         [](CallRig& rig) { loseDevice(rig, 2, 0, 2, 30); },
         {message, "ATH"},
         {entry(1, "13:01", afterRings(2, offLine)), lostCause, awaited,
          againEntry(1, "13:02", 2, sentOk), entry(2, "13:06", waitingTail)},
         CallRig::offLineLine(1, "13:01", 2) + CallRig::againLine(1, "13:02", sentOk)},
        {"the device lost, its path flipping between two reasons: one notice with the last",
         flipAwayReason,
         {message, "ATH"},
         {entry(1, "13:01", afterRings(2, offLine)), lostCause,
          "    Waiting for the modem on /dev/ttyS1: another device is there", againEntry(1, "13:02", 2, sentOk),
          entry(2, "13:06", waitingTail)},
         CallRig::offLineLine(1, "13:01", 2) + CallRig::againLine(1, "13:02", sentOk)},
        {"a modem silent after the dial line",
         [](CallRig& rig) { rig.modem.queueDialOutcome(DialOutcome::silence()); },
         {message, message, "ATH"},
         {entry(1, "13:01", afterRings(2, offLine)),
          "    Modem failure: the modem did not answer", againEntry(1, "13:04", 2, sentOk),
          entry(2, "13:06", waitingTail)},
         CallRig::offLineLine(1, "13:01", 2) + CallRig::againLine(1, "13:04", sentOk)},
        {"the device lost while a busy number waits for its retry",
         [](CallRig& rig) {
             rig.modem.queueDialOutcome(DialOutcome::result(7));
             loseDevice(rig, 3, 40, 4, 0);
         },
         {message, message, "ATH"},
         {entry(1, "13:01", afterRings(2, "Phone is Busy: Will Retry")),
          retryEntry(1, "13:03", 2, offLine), lostCause, awaited,
          againEntry(1, "13:04", 2, sentOk), entry(2, "13:06", waitingTail)},
         CallRig::callLine(1, "13:01", 2, "Phone is Busy: Will Retry") +
             CallRig::retryLine(1, "13:03", "Modem off Line ??? - Reinitializing") +
             CallRig::againLine(1, "13:04", sentOk)},
    };
    for (const Case& c : cases) {
        CallRig rig;
        rig.writeFiles({1});
        rig.ringAt(2, 13, 1, 10);
        c.bringAbout(rig);
        rig.runUntil(13, 6);
        EXPECT_EQ(rig.dialogue(), c.dialogue) << c.fault;
        EXPECT_EQ(rig.entries(), c.entries) << c.fault;
        EXPECT_EQ(rig.log(), c.log) << c.fault;
        EXPECT_FALSE(rig.program.s.pageAfterFault.has_value()) << c.fault;
    }
}

TEST_F(CallScenario, ThePageAgainGoesOnWithTheNumberThatWasBeingDialled) {
    writeFiles({1, 2});
    modem.queueDialOutcome(DialOutcome::result(0));
    modem.queueDialOutcome(DialOutcome::silence());
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    const std::string toSecond = "ATDT222@1*13:01*2#;H0";
    EXPECT_EQ(dialogue(), (std::vector<std::string>{message, "ATH", toSecond, toSecond, "ATH"}))
        << "the first number was paged already";
    EXPECT_EQ(log(), offLineLine(1, "13:01", 2) + againLine(1, "13:05", sentOk));
    EXPECT_EQ(entries().at(2), againEntry(1, "13:05", 2, sentOk));
}

TEST_F(CallScenario, APageWhoseSecondAttemptMeetsAFaultTooIsLost) {
    // Both attempts at the second number meet a silent modem. The next call
    // is paged to both numbers again, the first one first.
    writeFiles({1, 2});
    modem.queueDialOutcome(DialOutcome::result(0));
    modem.queueDialOutcome(DialOutcome::silence());
    modem.queueDialOutcome(DialOutcome::silence());
    ringAt(2, 13, 1, 10);
    ringAt(3, 13, 10, 10);
    runUntil(13, 16);
    const std::string toSecond = "ATDT222@1*13:01*2#;H0";
    EXPECT_EQ(dialogue(), (std::vector<std::string>{message, "ATH", toSecond, toSecond, "ATDT111@1*13:10*3#;H0",
                                                    "ATH", "ATDT222@1*13:10*3#;H0", "ATH"}));
    const std::string failed = "Modem off Line ??? - Reinitializing";
    EXPECT_EQ(log(), offLineLine(1, "13:01", 2) + againLine(1, "13:05", failed) + callLine(1, "13:10", 3, sentOk));
    const auto e = entries();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[2], againEntry(1, "13:05", 2, offLine));
    EXPECT_EQ(e[3], "    Modem failure: the modem did not answer");
    EXPECT_EQ(e[4], entry(1, "13:10", afterRings(3, sentOk))) << "numbered from 1 again after the recovery";
    EXPECT_FALSE(program.s.pageAfterFault.has_value());
}

TEST_F(CallScenario, AReminderCutShortIsSentAgainWithItsDigits) {
    config.reminderSelected[1] = 2;
    config.reminderTimes[1] = " 1:05 PM";
    config.reminderMessages[1] = "99";
    writeFiles({1});
    modem.queueDialOutcome(DialOutcome::silence());
    runUntil(13, 9);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@99#;H0", "ATDT111@99#;H0", "ATH"}));
    EXPECT_EQ(log(), callPrefix("N/A", "13:05", "Reminder") + "Modem off Line ??? - Reinitializing\r\n" +
                         callPrefix("N/A", "13:06", " *Again*") + sentOk + "\r\n");
    const auto e = entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[2], againEntry(1, "13:06", 0, sentOk)) << "numbered as the reminder's entry was";
}

TEST_F(CallScenario, AFaultBeforeTheCycleHasAPageSendsNothingAgain) {
    // The device goes while the rings are still counted: the pick-up rules
    // never decided on the call.
    writeFiles({1});
    ringAt(4, 13, 1, 10);
    probeAt(13, 1, 20, [&] { sim.serial.deviceLost = true; });
    probeAt(13, 2, 0, [&] { sim.serial.deviceLost = false; });
    runUntil(13, 6);
    EXPECT_TRUE(dialogue().empty());
    EXPECT_EQ(log().find("*Again*"), std::string::npos) << log();
    EXPECT_TRUE(entries().at(0).ends_with("Checking" + offLine)) << entries().at(0);
    EXPECT_EQ(entries().back(), entry(1, "13:06", waitingTail));
}

// The modem lost while the rings of a call are still counted: the off-line
// record gives the rings counted before it.
TEST_F(CallScenario, TheOffLineRecordOfACountCutShortGivesTheRingsCountedSoFar) {
    writeFiles({1});
    ringAt(3, 13, 1, 10);  // 13:01:10, :16 and :22
    probeAt(13, 1, 19, [&] { sim.serial.deviceLost = true; });
    probeAt(13, 2, 0, [&] { sim.serial.deviceLost = false; });
    runUntil(13, 5);
    EXPECT_TRUE(log().starts_with(offLineLine(1, "13:01", 2))) << log();
}

}  // namespace
}  // namespace telomira::callstest
