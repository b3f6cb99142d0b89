// Reminder pages at set times and the power-failure page, through the whole
// program: what is dialled, the status entries and the log lines.
#include <csignal>

#include "app/station.h"
#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

const std::string busy = "Phone is Busy: Will Retry";
const std::string pageTail = std::string(4, ' ');  // between the label and the dial result

void setReminder(State& s, int i, const std::string& time, const std::string& digits) {
    s.reminderSelected[static_cast<std::size_t>(i)] = 2;
    s.reminderTimes[static_cast<std::size_t>(i)] = time;
    s.reminderMessages[static_cast<std::size_t>(i)] = digits;
}

TEST_F(CallScenario, ReminderWithARetryLogsTwoLinesAndSendsTheSameDigits) {
    config.pickUpMode = 1;  // a page does not start the assume-mode counting
    setReminder(config, 1, " 1:05 PM", "99");
    writeFiles({1});
    modem.queueDialOutcome(DialOutcome::result(7));
    ringAt(2, 13, 10, 10);  // a call after the page is paged, not ignored
    runUntil(13, 15);
    EXPECT_EQ(dialogue(),
              (std::vector<std::string>{"ATDT111@99#;H0", "ATDT111@99#;H0", "ATH", "ATDT111@1*13:10*2#;H0", "ATH"}));
    EXPECT_EQ(receivedAt("ATDT"), at(13, 5, 0));
    // The retry line carries the call number of the last call (none yet).
    EXPECT_EQ(log(), callPrefix("N/A", "13:05", "Reminder") + busy + "\r\n" + retryLine(0, "13:05", sentOk) +
                         callLine(1, "13:10", 2, sentOk));
    const auto e = entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], entry(1, "13:05", "    Reminder" + pageTail + busy));
    EXPECT_EQ(e[1], retryEntry(0, "13:05", 0, sentOk));
    EXPECT_EQ(e[2], entry(1, "13:10", afterRings(2, sentOk)));
}

TEST_F(CallScenario, ACallThatRingsWhileAReminderWaitsForItsRetryIsPagedOnItsOwnAndTheReminderAfterIt) {
    // The reminder is busy at 13:05:00; a call rings in its retry wait.
    config.pickUpMode = 1;
    setReminder(config, 1, " 1:05 PM", "99");
    writeFiles({1});
    modem.queueDialOutcome(DialOutcome::result(7));
    ringAt(2, 13, 5, 20);
    std::string pendingDuringCall;
    probeAt(13, 6, 0, [&] { pendingDuringCall = sim.files.content(".telomira.pending").value_or(""); });
    runUntil(13, 12);
    EXPECT_EQ(dialogue(),
              (std::vector<std::string>{"ATDT111@99#;H0", "ATDT111@1*13:05*2#;H0", "ATH", "ATDT111@99#;H0", "ATH"}));
    EXPECT_NE(pendingDuringCall.find("\nreminder 1\n"), std::string::npos) << pendingDuringCall;
    EXPECT_NE(pendingDuringCall.find("\ncall 1\n"), std::string::npos) << pendingDuringCall;
    EXPECT_EQ(log(), callPrefix("N/A", "13:05", "Reminder") + busy + "\r\n" + callPrefix(" 0 ", "13:05", " *Retry*") +
                         "Processing Another Call\r\n" + callLine(1, "13:05", 2, sentOk) +
                         callPrefix("N/A", "13:07", " *Again*") + sentOk + "\r\n");
    EXPECT_EQ(sim.files.content(".telomira.pending").value_or("<missing>"), "");
}

TEST_F(CallScenario, TwoRemindersInTheSameMinuteSendOnlyTheLaterOne) {
    setReminder(config, 2, " 1:05 PM", "22");
    setReminder(config, 4, " 1:05 PM", "44");
    setReminder(config, 5, " 1:07 PM", "55");
    config.reminderHashMode = 1;
    config.sendPrivateCode = 2;
    config.privateCode = "7";
    writeFiles({1});
    runUntil(13, 9);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@744;H0", "ATH", "ATDT111@755;H0", "ATH"}));
    EXPECT_EQ(log(), callPrefix("N/A", "13:05", "Reminder") + sentOk + "\r\n" + callPrefix("N/A", "13:07", "Reminder") +
                         sentOk + "\r\n");
    // The label was appended again for the second match.
    EXPECT_EQ(entries()[0], entry(1, "13:05", "    Reminder" + std::string(22, ' ') + "Reminder" + pageTail + sentOk));
}

TEST(CallReminderSwitches, NoPageWhileRemindersAreOffOrNumbersRotate) {
    struct Case {
        const char* name;
        Long reminderEnabled, rotationMode, selected;
    };
    for (const Case c : {Case{"remindersOff", 1, 1, 2}, Case{"rotation", 2, 2, 2}, Case{"notSelected", 2, 1, 1}}) {
        SCOPED_TRACE(c.name);
        CallRig rig;
        rig.config.reminderEnabled = c.reminderEnabled;
        rig.config.rotationMode = c.rotationMode;
        setReminder(rig.config, 3, " 1:05 PM", "33");
        rig.config.reminderSelected[3] = c.selected;
        rig.writeFiles({1, 2});
        rig.runUntil(13, 8);
        EXPECT_TRUE(rig.dialogue().empty());
        EXPECT_EQ(rig.log(), "");
    }
}

// A reminder whose minute passes while the program does not look (a call
// cycle, a menu or form left open) goes out once, as soon as it looks
// again; so does one whose minute a step of the wall clock of less than an
// hour skipped. A minute the clock shows again after it was set back sends
// nothing again; a larger step forward sends nothing for what it skipped.
TEST(CallReminderLooks, EachReminderGoesOnceWhenTheProgramLooksAgain) {
    using K = ScriptedKeys;
    struct Step {
        int hour, minute, second;
        std::int64_t byMs;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::pair<int, int> menu;           // F2, ESC (seconds from 13:00), or none
        bool ring;                          // a call at 13:01:10, dialled about 13:03:10
        std::vector<std::string> dialogue;  // up to 13:12
        int sentFrom, sentBy;               // the reminder's dial, in seconds from 13:00
    };
    const std::string reminder = "ATDT111@11#;H0", call = "ATDT111@1*13:01*2#;H0";
    const Case cases[] = {
        // Right after the call's page (dialled at 13:03:10, the ATH at 13:03:22).
        {"its minute passes during a call cycle", {}, {}, true, {call, "ATH", reminder, "ATH"}, 202, 206},
        {"its minute passes behind a menu", {}, {150, 250}, false, {reminder, "ATH"}, 250, 252},
        {"set back 150 s after its minute", {{13, 3, 40, -150'000}}, {}, false, {reminder, "ATH"}, 180, 181},
        {"a step of 30 minutes over its minute", {{13, 2, 30, 30 * 60'000}}, {}, false, {reminder, "ATH"}, 150, 181},
        // The clock shows a day it has not shown: that day's goes too.
        {"set back by a day after its minute",
         {{13, 3, 40, -24 * 3600'000LL}},
         {},
         false,
         {reminder, "ATH", reminder, "ATH"},
         180,
         181},
        // 13:12 on a day 90 days on: nothing for the minutes skipped.
        {"a step of 90 days over its minute", {{13, 2, 30, (90 * 24 * 60 + 10) * 60'000LL}}, {}, false, {}, -1, -1},
        // The same time of day 90 days on: that day's reminder.
        {"a step of 90 days to before its minute",
         {{13, 2, 30, 90 * 24 * 3600'000LL}},
         {},
         false,
         {reminder, "ATH"},
         180,
         181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        setReminder(rig.config, 1, " 1:03 PM", "11");
        rig.writeFiles({1});
        if (c.ring) rig.ringAt(2, 13, 1, 10);
        for (const Step& step : c.steps)
            rig.probeAt(step.hour, step.minute, step.second, [&rig, step] { rig.sim.clock.stepWall(step.byMs); });
        if (c.menu.first > 0) {
            rig.sim.keys.at(rig.at(13, 0, c.menu.first), K::functionKey(2));
            rig.sim.keys.at(rig.at(13, 0, c.menu.second), K::escape());
        }
        rig.runUntil(13, 12);
        EXPECT_EQ(rig.dialogue(), c.dialogue);
        if (c.sentFrom >= 0) {
            const std::int64_t sent = rig.receivedAt(reminder);
            EXPECT_GE(sent, rig.at(13, 0, c.sentFrom));
            EXPECT_LE(sent, rig.at(13, 0, c.sentBy));
        }
    }
}

// A reminder set to a later time after it went out goes at that time too.
TEST_F(CallScenario, AReminderSetToALaterTimeGoesAgain) {
    setReminder(config, 1, " 1:03 PM", "11");
    writeFiles({1});
    probeAt(13, 5, 0, [&] { program.s.reminderTimes[1] = " 1:07 PM"; });
    runUntil(13, 9);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@11#;H0", "ATH", "ATDT111@11#;H0", "ATH"}));
    EXPECT_EQ(receivedAt("ATDT", 2), at(13, 7, 0));
}

// Power failure: a run that did not end through F10 leaves the clean-exit
// mark at 0, and the next run pages; F10 writes 1, and the next run clears
// it without paging. A signal (a shutdown, a reboot, a closed terminal) is
// not the user's quit: it leaves the mark as the run found it.
TEST(CallPowerFailure, PagedOnlyAfterARunThatDidNotExitNormally) {
    SimPlatform sim;
    sim.clock.setLocalTime(2026, 3, 5, 13, 0, 0);
    State config;
    config.pickUpMode = 0;
    config.powerFailEnabled() = 2;
    config.reminderMessages[6] = "911";
    config.phoneNumbers[1] = {"111", "Pager"};
    config.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    sim.files.put(settingsFileName, settingsFileText(config));  // cleanExitFlag 0
    sim.files.put(numbersFileName, numbersFileText(config));
    sim.files.put(remindersFileName, remindersFileText(config));

    enum class End { f10, sigterm, sighup, powerCut };
    struct Run {
        End end;
        bool paged;
        Long markAfter;
    };
    // First start (flag 0): paged, then F10. Second: no page, flag cleared,
    // then SIGTERM. Third: paged, then SIGHUP; fourth paged again, then a
    // power cut; fifth paged.
    const Run runs[] = {{End::f10, true, 1},
                        {End::sigterm, false, 0},
                        {End::sighup, true, 0},
                        {End::powerCut, true, 0},
                        {End::powerCut, true, 0}};
    for (const Run& run : runs) {
        HayesModem modem;
        modem.attachTo(sim.serial);
        Station station(sim.platform);
        Program& program = station.program;
        const std::int64_t start = sim.clock.monotonicMs();
        if (run.end == End::f10) sim.keys.at(start + 120'000, ScriptedKeys::functionKey(10));
        const int signal = run.end == End::sigterm ? SIGTERM : run.end == End::sighup ? SIGHUP : 0;
        if (signal != 0) sim.waiter.at(start + 120'000, [&] { sim.waiter.stop = signal; });
        const auto status = sim.run(station, start + 180'000);
        sim.waiter.stop = 0;
        if (run.end == End::powerCut) {
            EXPECT_FALSE(status.has_value());
        } else {
            EXPECT_EQ(status, signal == 0 ? 0 : 128 + signal);
        }
        std::vector<std::string> dials;
        for (const auto& line : modem.receivedLines())
            if (line.text.starts_with("ATDT")) dials.push_back(line.text);
        EXPECT_EQ(dials, run.paged ? std::vector<std::string>{"ATDT111@911#;H0"} : std::vector<std::string>{});
        if (run.paged) {
            EXPECT_EQ(entriesOf(program.s.statusLine)[0].substr(21), "    Pwr Fail    Call Sent Successfully   ");
        }
        if (signal != 0) {
            EXPECT_NE(program.screen.text(14, 22, 29), "Thank You for using Telomira!") << "no farewell on a signal";
            EXPECT_FALSE(sim.serial.isOpen());
        }
        Program reader(sim.platform);
        reader.s.cleanExitFlag = -1;
        EXPECT_FALSE(loadSettings(reader.platform.files, reader.s).has_value());
        EXPECT_EQ(reader.s.cleanExitFlag, run.markAfter);
        sim.serial.close();
        sim.serial.attach(nullptr);
    }
    const std::string log = sim.files.content("TL_LOG.DAT").value_or("");
    EXPECT_EQ(log,
              "03-05-2026\tN/A\t13:00\tPwr Fail\tCall Sent Successfully   \r\n"
              "03-05-2026\tN/A\t13:04\tPwr Fail\tCall Sent Successfully   \r\n"
              "03-05-2026\tN/A\t13:06\tPwr Fail\tCall Sent Successfully   \r\n"
              "03-05-2026\tN/A\t13:09\tPwr Fail\tCall Sent Successfully   \r\n");
}

// A first start has no earlier run: the settings file was just created
// with the mark at 0, which is no sign of a power failure. The mark is
// read from the file from the next start on.
TEST(CallPowerFailure, AFirstStartPagesNobody) {
    SimPlatform sim;
    sim.clock.setLocalTime(2026, 3, 5, 13, 0, 0);
    State config;
    config.powerFailEnabled() = 2;
    config.reminderMessages[6] = "911";
    config.phoneNumbers[1] = {"111", "Pager"};
    config.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    sim.files.put(numbersFileName, numbersFileText(config));
    sim.files.put(remindersFileName, remindersFileText(config));
    for (const bool paged : {false, true}) {
        HayesModem modem;
        modem.attachTo(sim.serial);
        Station station(sim.platform);
        Program& program = station.program;
        EXPECT_FALSE(sim.runFor(station, 180'000).has_value()) << "a power cut ends each run";
        EXPECT_EQ(program.s.powerFailChecked, 1);
        int dials = 0;
        for (const auto& line : modem.receivedLines()) dials += line.text.starts_with("ATDT") ? 1 : 0;
        EXPECT_EQ(dials, paged ? 1 : 0) << (paged ? "the start after a cut" : "the first start");
        sim.serial.close();
        sim.serial.attach(nullptr);
    }
}

// Switching the message on in a fresh directory (no settings file yet)
// pages nobody either.
TEST_F(CallScenario, PowerFailureSwitchedOnAtAFirstStartPagesNobody) {
    writeFiles({1});
    sim.files.remove(settingsFileName);
    probeAt(13, 2, 0, [&] { program.s.powerFailEnabled() = 2; });
    runUntil(13, 6);
    EXPECT_EQ(dialogue(), std::vector<std::string>{});
    EXPECT_EQ(program.s.powerFailChecked, 1);
}

TEST_F(CallScenario, PowerFailureTestWaitsUntilTheOptionIsOn) {
    writeFiles({1});
    // The option is switched on while the program runs (as the reminder
    // editor would): the first pass after that acts.
    probeAt(13, 2, 0, [&] { program.s.powerFailEnabled() = 2; });
    probeAt(13, 2, 0, [&] { program.s.reminderMessages[6] = "0"; });
    runUntil(13, 6);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@0#;H0", "ATH"}));
    EXPECT_EQ(program.s.powerFailChecked, 1);
}

}  // namespace
}  // namespace telomira::callstest
