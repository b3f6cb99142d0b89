// No page is lost to a modem fault: a call (or a reminder) whose cycle a
// fault cut short is paged once more after the off-line recovery, in an
// entry and a log line marked " *Again*", and after every fault again,
// until it goes out or is older than a day. A fault before the cycle has
// anything to page sends nothing.
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
         {entry(1, "13:01", afterRings(2, offLine)), lostCause, awaited, againEntry(1, "13:02", 2, sentOk),
          entry(2, "13:06", waitingTail)},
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
         {entry(1, "13:01", afterRings(2, offLine)), "    Modem failure: the modem did not answer",
          againEntry(1, "13:04", 2, sentOk), entry(2, "13:06", waitingTail)},
         CallRig::offLineLine(1, "13:01", 2) + CallRig::againLine(1, "13:04", sentOk)},
        {"the device lost while a busy number waits for its retry",
         [](CallRig& rig) {
             rig.modem.queueDialOutcome(DialOutcome::result(7));
             loseDevice(rig, 3, 40, 4, 0);
         },
         {message, message, "ATH"},
         {entry(1, "13:01", afterRings(2, "Phone is Busy: Will Retry")), retryEntry(1, "13:03", 2, offLine), lostCause,
          awaited, againEntry(1, "13:04", 2, sentOk), entry(2, "13:06", waitingTail)},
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

TEST_F(CallScenario, APageIsSentAgainAfterEveryFaultUntilItGoesOut) {
    // Two attempts at the second number meet a silent modem; the third gets
    // through. Every attempt cut short is a page-failed event and a
    // system-log line. The next call is numbered on from the call paged.
    program.options.eventsFile = "ev";
    program.options.systemLog = true;
    writeFiles({1, 2});
    modem.queueDialOutcome(DialOutcome::result(0));
    modem.queueDialOutcome(DialOutcome::silence());
    modem.queueDialOutcome(DialOutcome::silence());
    ringAt(2, 13, 1, 10);
    ringAt(3, 13, 14, 10);
    runUntil(13, 20);
    const std::string toSecond = "ATDT222@1*13:01*2#;H0";
    EXPECT_EQ(dialogue(), (std::vector<std::string>{message, "ATH", toSecond, toSecond, toSecond, "ATH",
                                                    "ATDT111@2*13:14*3#;H0", "ATH", "ATDT222@2*13:14*3#;H0", "ATH"}));
    const std::string failed = "Modem off Line ??? - Reinitializing";
    EXPECT_EQ(log(), offLineLine(1, "13:01", 2) + againLine(1, "13:05", failed) + againLine(1, "13:06", sentOk) +
                         callLine(2, "13:14", 3, sentOk));
    const std::string cut =
        R"("event":"page-failed","call":1,"rings":2,"dialled":"222","result":"Modem Fault: Will Page Again"})";
    std::vector<std::string> failedEvents, waitingEvents;
    std::istringstream lines(sim.eventsFile.files["ev"]);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("page-failed") != std::string::npos) failedEvents.push_back(line.substr(line.find("\"event")));
        if (line.find("pages-waiting") != std::string::npos) waitingEvents.push_back(line);
    }
    EXPECT_EQ(failedEvents, (std::vector<std::string>{cut, cut}));
    EXPECT_EQ(std::count_if(waitingEvents.begin(), waitingEvents.end(),
                            [](const std::string& e) { return e.ends_with(R"("waiting":0})"); }),
              3)
        << "none waits at the start and after each call's page, and the page waits across both faults";
    std::vector<std::string> systemLog;
    for (const SimSystemLog::Line& line : sim.systemLog.lines)
        if (line.text.find("cut short") != std::string::npos) systemLog.push_back(line.text);
    const std::string cutLine = "page to 222 for call 1 cut short: Modem Fault: Will Page Again";
    EXPECT_EQ(systemLog, (std::vector<std::string>{cutLine, cutLine}));
    EXPECT_FALSE(program.s.pageAfterFault.has_value());
}

TEST_F(CallScenario, APageKeptAcrossFaultsForMoreThanADayIsGivenUpAndSaysSo) {
    // The device is lost in the begin-dial delay and comes back 25 hours
    // later (the next day's 14:02).
    program.options.eventsFile = "ev";
    program.options.systemLog = true;
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    probeAt(13, 2, 0, [&] { sim.serial.deviceLost = true; });
    probeAt(13 + 25, 2, 1, [&] { sim.serial.deviceLost = false; });
    runUntil(13 + 25, 6);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{})) << "nothing dialled";
    EXPECT_EQ(log(), offLineLine(1, "13:01", 2) + "03-06-2026\t 1 \t14:02\t *Again*\tNot Sent: Over 24 Hours  \r\n");
    const std::string events = sim.eventsFile.files["ev"];
    EXPECT_NE(events.find(R"("event":"page-failed","call":1,"rings":2,"result":"Not Sent: Over 24 Hours"})"),
              std::string::npos)
        << events;
    EXPECT_TRUE(events.ends_with(R"("event":"pages-waiting","waiting":0})"
                                 "\n"))
        << events;
    EXPECT_EQ(sim.systemLog.lines.back().text, "page for call 1 not sent: Not Sent: Over 24 Hours");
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

// What is sent again is the page as it stood before the step the fault cut
// short: not the call whose rings were being counted, and never a number
// that was paged already.
TEST(PageAgain, WhatIsSentAgainIsThePageAsItStoodBeforeTheFault) {
    struct Case {
        const char* what;
        bool twoNumbers;
        bool secondCall;               // 3 rings at 13:02:00, in the first call's delay
        int faultMinute, faultSecond;  // the device lost then, back 20 s later
        std::vector<std::string> dialogue;
    };
    const Case cases[] = {
        {"a second call's rings counted", false, true, 2, 3, {message, "ATH"}},
        {"the hang-up after the last number", false, false, 3, 22, {message, "ATH"}},
        {"the hang-up after the first of two numbers",
         true,
         false,
         3,
         22,
         {message, "ATH", "ATDT222@1*13:01*2#;H0", "ATH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        if (c.twoNumbers)
            rig.writeFiles({1, 2});
        else
            rig.writeFiles({1});
        rig.ringAt(2, 13, 1, 10);
        if (c.secondCall) rig.ringAt(3, 13, 2, 0);
        rig.probeAt(13, c.faultMinute, c.faultSecond, [&rig] { rig.sim.serial.deviceLost = true; });
        rig.probeAt(13, c.faultMinute, c.faultSecond + 20, [&rig] { rig.sim.serial.deviceLost = false; });
        rig.runUntil(13, 9);
        EXPECT_EQ(rig.dialogue(), c.dialogue);
        EXPECT_FALSE(rig.program.s.pageAfterFault.has_value());
    }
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

// In pick-up code mode a one-ring call is decided only once the pick-up
// window is over. The device lost within the window leaves it unknown
// whether the line rang again: the call is no call-back, and its page goes
// out once the device is back.
TEST_F(CallScenario, ADeviceLostInThePickUpWindowLeavesTheCallToBePaged) {
    config.pickUpMode = 2;
    writeFiles({1});
    ringAt(1, 13, 1, 10);  // counted by 13:01:18, the window ends 13:01:43
    loseDevice(*this, 1, 30, 2, 10);
    runUntil(13, 6);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*1#;H0", "ATH"}));
    EXPECT_TRUE(log().starts_with(offLineLine(1, "13:01", 1))) << log();
    EXPECT_EQ(log().find("Pick Up Call"), std::string::npos) << log();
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
