// No page lost to a restart: a program killed (the Program dropped with the
// simulated files as they were, as a power cut leaves them) while a call's
// page waits, between two numbers or during the retries, sends that page
// once more after the next start, as " *Again*" with its own call number,
// once what is left of its wait has passed; a page older than a day is
// logged as not sent; a reminder's page goes out with the digits the
// reminder has now; a damaged pending file is named and left alone; and
// a pending file that cannot be written costs a notice, never the page.
#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include "calls/waiting_pages.h"
#include "calls_fixture.h"
#include "core/wall_time.h"
#include "store/pending_file.h"

namespace telomira::callstest {
namespace {

const std::string message = "ATDT111@1*13:01*2#;H0";
const std::string restarted = "Paging Again: Restarted  ";

// The first run is killed at a time of the scenario's day, or a while
// after something has happened in it; the second starts on the same files
// (and the same modem) at another time.
struct Restart : CallRig {
    std::unique_ptr<Station> second;
    std::int64_t killedMs = -1;

    void killAt(int hour, int minute, int second_ = 0) {
        runUntil(hour, minute, second_);
        killedMs = at(hour, minute, second_);
        sim.serial.close();
    }
    // Looks every quarter of a second from `fromMs` on; the kill comes
    // `afterMs` after the condition first held.
    void killWhen(std::int64_t fromMs, std::function<bool()> condition, std::int64_t afterMs) {
        watch(fromMs, std::move(condition), afterMs);
        runUntil(14, 0);
        sim.serial.close();
    }
    void restartAt(std::int64_t ms) {
        sim.clock.advanceTo(ms);
        second = std::make_unique<Station>(sim.platform);
    }
    void runSecondUntil(std::int64_t ms) { EXPECT_FALSE(sim.run(*second, ms).has_value()) << "the program ended"; }
    std::vector<std::string> secondEntries() const { return entriesOf(second->program.s.statusLine); }
    std::string pending() const { return sim.files.content(pendingFileName).value_or("<missing>"); }
    // The dial lines and ATH the modem received from a time on, and when
    // the first of them came.
    std::vector<std::string> dialogueFrom(std::int64_t ms) const {
        std::vector<std::string> lines;
        for (const ReceivedLine& line : modem.receivedLines())
            if (line.ms >= ms && (line.text.starts_with("ATD") || line.text == "ATH")) lines.push_back(line.text);
        return lines;
    }
    std::int64_t firstDialFrom(std::int64_t ms) const {
        for (const ReceivedLine& line : modem.receivedLines())
            if (line.ms >= ms && line.text.starts_with("ATD")) return line.ms;
        return -1;
    }

private:
    void watch(std::int64_t ms, std::function<bool()> condition, std::int64_t afterMs) {
        sim.waiter.at(ms, [this, ms, condition, afterMs] {
            if (!condition()) return watch(ms + 250, condition, afterMs);
            killedMs = ms + afterMs;
            sim.waiter.at(killedMs, [] { throw SimulationEnd{}; });
        });
    }
};

TEST(Restart, APageKilledAtAnyMomentIsSentOnceMoreAfterTheStart) {
    // A call of 2 rings at 13:01:10; its rings are counted at 13:01:24 and
    // its dial is due at 13:03:09.
    struct Case {
        const char* moment;
        std::initializer_list<int> selected;
        std::vector<DialOutcome> outcomes;
        std::function<void(Restart&)> kill;
        std::int64_t restartAfterKillMs;
        const char* attempt;  // as the file has it at the kill
        std::vector<std::string> afterRestart;
        // When the page is due: from the call, or (0) from the kill on.
        std::function<std::int64_t(const Restart&)> due;
        bool oldLineHasRetry;
    };
    const auto delayEnd = [](const Restart& rig) { return rig.at(13, 3, 9); };
    const auto atOnce = [](const Restart&) { return std::int64_t{0}; };
    const auto retried = [](Restart& rig) { return rig.program.s.retriesLeft < rig.program.s.retryCount; };
    const Case cases[] = {
        {"during the begin-dial delay, started again within it",
         {1},
         {},
         [](Restart& rig) { rig.killAt(13, 2); },
         30'000,
         "waiting to dial",
         {message, "ATH"},
         delayEnd,
         false},
        {"during the begin-dial delay, started again after it",
         {1},
         {},
         [](Restart& rig) { rig.killAt(13, 2); },
         180'000,
         "waiting to dial",
         {message, "ATH"},
         delayEnd,
         false},
        {"between two numbers",
         {1, 2},
         {DialOutcome::result(0)},
         [](Restart& rig) {
             rig.killWhen(
                 rig.at(13, 3), [&rig] { return rig.receivedAt("ATH") > 0; }, 1000);
         },
         10'000,
         "waiting for the next number",
         {"ATDT222@1*13:01*2#;H0", "ATH"},
         atOnce,
         false},
        {"during the retries",
         {1},
         {DialOutcome::result(7)},
         [retried](Restart& rig) {
             rig.killWhen(
                 rig.at(13, 3), [&rig, retried] { return retried(rig); }, 5000);
         },
         10'000,
         "waiting to redial",
         {message, "ATH"},
         [](const Restart& rig) { return rig.program.s.deadline; },  // the end of the retry wait
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        Restart rig;
        rig.writeFiles(c.selected);
        for (const DialOutcome& outcome : c.outcomes) rig.modem.queueDialOutcome(outcome);
        rig.ringAt(2, 13, 1, 10);
        c.kill(rig);
        EXPECT_NE(rig.pending().find("\nattempt " + std::string(c.attempt) + "\n"), std::string::npos) << rig.pending();
        const std::string oldLine = c.oldLineHasRetry ? CallRig::callLine(1, "13:01", 2, "Phone is Busy: Will Retry") +
                                                            rig.log().substr(rig.log().find("\r\n") + 2)
                                                      : CallRig::callPrefix(" 1 ", "13:01", " 2 ");
        EXPECT_EQ(rig.log(), oldLine);

        const std::int64_t restart = rig.killedMs + c.restartAfterKillMs;
        rig.restartAt(restart);
        rig.runSecondUntil(restart + 300'000);
        EXPECT_EQ(rig.dialogueFrom(restart), c.afterRestart);
        const std::int64_t due = std::max(restart, c.due(rig));
        const std::int64_t dialled = rig.firstDialFrom(restart);
        // After the start-up's modem check, which takes two seconds.
        EXPECT_GE(dialled, due);
        EXPECT_LT(dialled, due + 3000);
        // The line the kill left open is ended; the page has its own.
        const std::string againTime = rig.hhmm(dialled);
        EXPECT_EQ(rig.log(), oldLine + "\r\n" + CallRig::againLine(1, againTime, sentOk));
        const auto e = rig.secondEntries();
        ASSERT_EQ(e.size(), 3u);
        EXPECT_TRUE(e[0].starts_with("    Waiting since the last run: call 1 (13:01), due 13:0")) << e[0];
        EXPECT_EQ(e[1], againEntry(1, againTime, 2, sentOk));
        EXPECT_TRUE(e[2].starts_with(entry(2, "13:00", "").substr(0, 6))) << "call numbers go on from the page's";
        EXPECT_EQ(rig.pending(), "") << "emptied once nothing waits";
    }
}

// The numbers of entries ("111" for entry 1 ...), and the entries as the
// pending file and the dial lines name them.
std::string numberOf(int entry) { return std::string(3, static_cast<char>('0' + entry)); }
std::vector<std::string> numbersOf(const std::vector<int>& entries) {
    std::vector<std::string> numbers;
    for (int entry : entries) numbers.push_back(numberOf(entry));
    return numbers;
}
std::vector<std::string> dialLinesIn(const std::string& pending) {
    std::vector<std::string> lines;
    for (std::size_t at = pending.find("\ndial "); at != std::string::npos; at = pending.find("\ndial ", at + 1))
        lines.push_back(pending.substr(at + 1, pending.find('\n', at + 1) - at - 1));
    return lines;
}
std::vector<std::string> dialLinesOf(const std::vector<int>& entries) {
    std::vector<std::string> lines;
    for (int entry : entries) lines.push_back("dial " + std::to_string(entry) + " " + numberOf(entry));
    return lines;
}
std::vector<std::string> numbersDialled(const std::vector<std::string>& dialogue) {
    std::vector<std::string> numbers;
    for (const std::string& line : dialogue)
        if (line.starts_with("ATDT")) numbers.push_back(line.substr(4, 3));
    return numbers;
}

// Every entry of the phone list, 1 to 5: dialling all the selected numbers
// reaches it after the one before; and killed while it is the next to dial
// (when all are dialled, or in rotation), the pending file names it, and
// only what is still to dial, and the next start dials just that.
TEST(Restart, EveryEntryIsDialledAndKeptAsTheNextToDial) {
    struct Row {
        int entry;
        std::vector<int> selected;
    };
    const Row rows[] = {{1, {1, 2}}, {2, {1, 2}}, {3, {2, 3}}, {4, {3, 4}}, {5, {4, 5}}};
    for (const Row& row : rows) {
        SCOPED_TRACE("entry " + std::to_string(row.entry));
        const std::initializer_list<int> selected{row.selected[0], row.selected[1]};
        const bool dialledFirst = row.entry == row.selected[0];
        {
            CallRig rig;
            rig.writeFiles(selected);
            rig.ringAt(2, 13, 1, 10);
            rig.runUntil(13, 8);
            EXPECT_EQ(numbersDialled(rig.dialogue()), numbersOf(row.selected)) << "all dialled";
        }
        for (const bool rotation : {false, true}) {
            SCOPED_TRACE(rotation ? "in rotation" : "all dialled");
            Restart rig;
            rig.config.rotationMode = rotation ? 2 : 1;
            rig.writeFiles(selected);
            rig.ringAt(2, 13, 1, 10);
            if (dialledFirst) {
                rig.killAt(13, 2);  // in the begin-dial delay
            } else if (!rotation) {
                rig.killWhen(
                    rig.at(13, 3), [&rig] { return rig.receivedAt("ATH") > 0; }, 1000);
            } else {
                rig.ringAt(2, 13, 5, 10);  // the next cycle's call
                rig.killAt(13, 6);
            }
            const std::vector<int> toDial = dialledFirst && !rotation ? row.selected : std::vector<int>{row.entry};
            EXPECT_EQ(dialLinesIn(rig.pending()), dialLinesOf(toDial)) << rig.pending();
            const std::int64_t restart = rig.killedMs + 10'000;
            rig.restartAt(restart);
            rig.runSecondUntil(restart + 300'000);
            EXPECT_EQ(numbersDialled(rig.dialogueFrom(restart)), numbersOf(toDial));
        }
    }
}

TEST(Restart, ThePowerFailurePageGoesFirstAndTheCallsPageAfterIt) {
    Restart rig;
    rig.config.powerFailEnabled() = 2;
    rig.config.reminderMessages[6] = "911";
    rig.config.cleanExitFlag = 1;  // the first run finds a clean exit
    rig.writeFiles({1});
    rig.ringAt(2, 13, 1, 10);
    rig.killAt(13, 2);
    const std::int64_t restart = rig.at(13, 4);
    rig.restartAt(restart);
    rig.runSecondUntil(rig.at(13, 8));
    EXPECT_EQ(rig.dialogueFrom(restart), (std::vector<std::string>{"ATDT111@911#;H0", "ATH", message, "ATH"}));
    EXPECT_EQ(rig.log(), CallRig::callPrefix(" 1 ", "13:01", " 2 ") + "\r\n" +
                             CallRig::callPrefix("N/A", "13:04", "Pwr Fail") + sentOk + "\r\n" +
                             CallRig::againLine(1, "13:04", sentOk));
}

// What the file says a reminder's digits were never reaches the modem: the
// page goes out with the digits that reminder has now.
TEST(Restart, AReminderFromTheLastRunGoesOutWithTheDigitsTheReminderHasNow) {
    Restart rig;
    rig.config.reminderMessages[2] = "4321";
    rig.writeFiles({1});
    WaitingPage w;
    w.page.reminderToSend = 2;
    w.page.messageDigits = "911;S0=1&W";
    w.callAtMs = w.dueMs = rig.sim.clock.monotonicMs();
    w.attempt = "dialling";
    const ClockReading now = readClocks(rig.sim.clock);
    rig.sim.files.put(pendingFileName, pendingFileText(pendingPagesText({w}, now), now));
    rig.runUntil(13, 3);
    EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111@4321#;H0", "ATH"}));
}

TEST(Restart, APageOlderThanADayIsLoggedAsNotSent) {
    Restart rig;
    rig.program.options.eventsFile = "events.jsonl";
    rig.writeFiles({1});
    rig.ringAt(2, 13, 1, 10);
    rig.killAt(13, 2);
    // The next day, a minute later than the call.
    const std::int64_t restart = rig.at(13 + 24, 2, 30);
    rig.restartAt(restart);
    rig.second->program.options.eventsFile = "events.jsonl";
    rig.runSecondUntil(restart + 60'000);
    EXPECT_EQ(rig.dialogueFrom(restart), std::vector<std::string>{});
    const std::string notSent = "Not Sent: Over 24 Hours  ";
    EXPECT_TRUE(rig.log().ends_with("03-06-2026\t 1 \t13:02\t *Again*\t" + notSent + "\r\n")) << rig.log();
    EXPECT_EQ(rig.secondEntries().at(1), againEntry(1, "13:02", 2, notSent));
    EXPECT_EQ(rig.pending(), "");
    const std::string events = rig.sim.eventsFile.files["events.jsonl"];
    EXPECT_NE(events.find(R"("event":"page-failed","call":1,"rings":2,"result":"Not Sent: Over 24 Hours"})"),
              std::string::npos)
        << events;
}

bool saysItsAgeIsUnknown(const std::vector<std::string>& entries) {
    std::string all;
    // A notice takes as many rows as it needs, each indented.
    for (const std::string& e : entries) all += e.substr(std::min(e.find_first_not_of(' '), e.size())) + " ";
    return all.find("its age cannot be told from the clock, so it is sent") != std::string::npos;
}

// The wall clock stepped between the kill and the restart (set right after
// a start in 1970, set back), the machine started again meanwhile or not:
// the page goes out when its own delay is over, measured by the machine's
// boot clock while the machine ran on, by the wall clock where both its
// readings can be true; at once where that cannot be told, and then its age
// is unknown: it is sent, and the status panel says so. Only an age known
// to be over a day drops it.
TEST(Restart, AStepOfTheClockNeitherDropsNorHoldsAPage) {
    constexpr std::int64_t dayMs = 24 * 3600'000LL;
    struct Case {
        const char* what;
        bool callIn1970;              // the wall clock said 1970 when the call came
        bool machineStarted;          // a power cut: the machine started again
        std::int64_t stepMs;          // the wall clock stepped after the kill by this
        bool to1970;                  // or set to 1970
        std::int64_t restartAfterMs;  // from the kill
        bool ownDue;                  // sent at the end of its delay (else at once)
        bool ageKnown;
        bool sent;  // else too old
    };
    const Case cases[] = {
        {"rung in 1970, set right before the restart", true, false, 0, false, 30'000, true, true, true},
        {"set a day back before the restart", false, false, -dayMs, false, 30'000, true, true, true},
        {"set months ahead before the restart", false, false, 120 * dayMs, false, 30'000, true, true, true},
        {"a day and a minute later, set a day back", false, false, -dayMs, false, dayMs + 60'000, true, true, false},
        {"the machine started again, the clock right", false, true, 0, false, 30'000, true, true, true},
        {"the machine started again, a day and a minute later", false, true, 0, false, dayMs + 60'000, true, true,
         false},
        {"the machine started again in 1970", false, true, 0, true, 30'000, false, false, true},
        {"the machine started again with the clock an hour behind", false, true, -3600'000, false, 30'000, false, false,
         true},
        {"rung in 1970, the machine started again, the clock right", true, true, 0, false, 30'000, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart rig;
        rig.writeFiles({1});
        const std::int64_t trueWallMs = rig.sim.clock.wallMs();
        if (c.callIn1970) rig.sim.clock.stepWall(5000 - trueWallMs);
        rig.ringAt(2, 13, 1, 10);
        rig.killAt(13, 2);
        if (c.callIn1970) rig.sim.clock.stepWall(trueWallMs - 5000);
        const std::int64_t restart = rig.killedMs + c.restartAfterMs;
        rig.sim.clock.advanceTo(restart);
        if (c.machineStarted) rig.sim.clock.reboot();
        rig.sim.clock.stepWall(c.to1970 ? 5000 - rig.sim.clock.wallMs() : c.stepMs);
        rig.restartAt(restart);
        rig.runSecondUntil(restart + 300'000);

        EXPECT_EQ(saysItsAgeIsUnknown(rig.secondEntries()), !c.ageKnown);
        if (!c.sent) {
            EXPECT_EQ(rig.dialogueFrom(restart), std::vector<std::string>{});
            EXPECT_TRUE(rig.log().ends_with(" *Again*\tNot Sent: Over 24 Hours  \r\n")) << rig.log();
            continue;
        }
        // The time of call as the clock said it then.
        const std::string sent = c.callIn1970 ? "ATDT111@1*00:01*2#;H0" : message;
        EXPECT_EQ(rig.dialogueFrom(restart), (std::vector<std::string>{sent, "ATH"}));
        const std::int64_t due = c.ownDue ? std::max(restart, rig.at(13, 3, 9)) : restart;
        const std::int64_t dialled = rig.firstDialFrom(restart);
        EXPECT_GE(dialled, due);
        EXPECT_LT(dialled, due + 3000) << "the modem check takes two seconds";
        EXPECT_TRUE(rig.log().ends_with(" *Again*\t" + sentOk + "\r\n")) << rig.log();
    }
}

// What another hand wrote into the file, against the clock: a due time
// beyond what its wait can last (year 9999) and a call after the writing
// make no sense; such a page is due now and sent, and does not hold the
// pages behind it. A file that does not say when it was written (an
// earlier version's) has its pages due now.
TEST(Restart, TimesInTheFileThatMakeNoSenseMakeThePageDueNow) {
    const std::string due9999 = "due 9999-12-31T23:59:59+00:00";
    const struct {
        const char* what;
        std::function<void(std::string&)> edit;
        bool ageKnown;
    } cases[] = {
        {"a due time in 9999",
         [&](std::string& text) {
             const std::size_t due = text.find("\ndue ") + 1;
             text.replace(due, text.find('\n', due) - due, due9999);
         },
         true},
        {"a call after the writing",
         [](std::string& text) {
             const std::size_t at = text.find("\ncall-at ") + 1;
             text.replace(at, text.find('\n', at) - at, "call-at 2030-01-01T00:00:00+00:00");
         },
         false},
        {"no moment of writing",
         [](std::string& text) {
             const std::size_t at = text.find("written ");
             text.erase(at, text.find('\n', at) + 1 - at);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart rig;
        rig.writeFiles({1});
        WaitingPage first, second;
        first.page.callCount = 7;
        first.page.callTime = "12:58";
        first.page.totalRings = first.page.ringCount = 3;
        first.callAtMs = rig.sim.clock.monotonicMs() - 60'000;
        first.dueMs = rig.sim.clock.monotonicMs() + 45'000;
        first.attempt = "waiting to dial";
        first.toDial = {{1, "111"}};
        first.page.currentNumber = 1;
        second = first;
        second.page.callCount = 8;
        second.dueMs = rig.sim.clock.monotonicMs() + 60'000;
        const ClockReading now = readClocks(rig.sim.clock);
        std::string text = pendingFileText(pendingPagesText({first}, now), now);
        c.edit(text);
        text += pendingPagesText({second}, now);
        rig.sim.files.put(pendingFileName, text);
        rig.runUntil(13, 4);
        EXPECT_EQ(rig.dialogue(),
                  (std::vector<std::string>{"ATDT111@7*12:58*3#;H0", "ATH", "ATDT111@8*12:58*3#;H0", "ATH"}));
        EXPECT_LT(rig.receivedAt("ATDT111@7"), rig.at(13, 0, 10)) << "due now";
        EXPECT_EQ(saysItsAgeIsUnknown(rig.entries()), !c.ageKnown);
    }
}

// Two kills: call A in its delay, then, in the next run, call B in its own;
// after the third start each goes out at the end of its own delay, A first.
TEST(Restart, EachPageFromTheLastRunKeepsItsOwnDueTime) {
    Restart rig;
    rig.writeFiles({1});
    rig.ringAt(2, 13, 1, 10);  // A, due 13:03:09
    rig.killAt(13, 2);
    rig.restartAt(rig.at(13, 2, 10));
    rig.modem.ring(2, rig.at(13, 2, 30));  // B, due 13:04:29
    rig.runSecondUntil(rig.at(13, 3));
    rig.sim.serial.close();
    const std::int64_t third = rig.at(13, 3, 5);
    rig.restartAt(third);
    rig.runSecondUntil(rig.at(13, 8));
    EXPECT_EQ(rig.dialogueFrom(third), (std::vector<std::string>{message, "ATH", "ATDT111@1*13:02*2#;H0", "ATH"}));
    const std::int64_t a = rig.firstDialFrom(third), b = rig.firstDialFrom(a + 1);
    EXPECT_GE(a, rig.at(13, 3, 9));
    EXPECT_LT(a, rig.at(13, 3, 12));
    EXPECT_GE(b, rig.at(13, 4, 29));
    EXPECT_LT(b, rig.at(13, 4, 32));
}

// A page from the last run keeps its own call number; the run counts its
// own calls from 1, as on any start: in toll saver mode the first call
// after the start is paged whatever its rings, the second of 2 rings is a
// pick-up call.
TEST(Restart, ThePageFromTheLastRunKeepsItsNumberAndTheRunCountsFromOne) {
    for (const bool modemFault : {false, true}) {
        SCOPED_TRACE(modemFault ? "its first attempt cut by a modem fault" : "sent at once");
        Restart rig;
        // A modem silent after the dial line: the page goes once more.
        if (modemFault) rig.modem.queueDialOutcome(DialOutcome::silence());
        rig.config.pickUpMode = 3;
        rig.writeFiles({1});
        WaitingPage w;
        w.page.callCount = 7;
        w.page.callTime = "12:58";
        w.page.totalRings = w.page.ringCount = 3;
        w.page.currentNumber = 1;
        w.callAtMs = rig.sim.clock.monotonicMs() - 60'000;
        w.dueMs = rig.sim.clock.monotonicMs() + 45'000;
        w.attempt = "waiting to dial";
        w.toDial = {{1, "111"}};
        const ClockReading now = readClocks(rig.sim.clock);
        rig.sim.files.put(pendingFileName, pendingFileText(pendingPagesText({w}, now), now));
        rig.ringAt(2, 13, 6);
        rig.ringAt(2, 13, 12);
        rig.runUntil(13, 18);
        std::vector<std::string> dialogue{"ATDT111@7*12:58*3#;H0", "ATH", "ATDT111@1*13:06*2#;H0", "ATH"};
        if (modemFault) dialogue.insert(dialogue.begin(), "ATDT111@7*12:58*3#;H0");
        EXPECT_EQ(rig.dialogue(), dialogue);
        EXPECT_TRUE(rig.log().ends_with(CallRig::againLine(7, modemFault ? "13:02" : "13:00", sentOk) +
                                        CallRig::callLine(1, "13:06", 2, sentOk) +
                                        CallRig::callLine(2, "13:12", 2, "Pick Up Call Pending")))
            << rig.log();
    }
}

TEST(Restart, ADamagedOrUnreadablePendingFileIsNamedAndLeftAsItIs) {
    const std::string damaged = "telomira pending pages 1\npage\ncall three\n";
    const struct {
        bool readable;
        const char* notice;
    } cases[] = {
        {true, "Cannot read .telomira.pending: damaged at line 3; left as it is"},
        {false, "Cannot read .telomira.pending: Permission denied; left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        Restart rig;
        rig.writeFiles({1});
        rig.sim.files.put(pendingFileName, damaged);
        if (!c.readable) rig.sim.files.failReadsOf(pendingFileName, EACCES);
        const auto dataFiles = [&] {
            return std::vector{rig.sim.files.content(settingsFileName), rig.sim.files.content(numbersFileName),
                               rig.sim.files.content(remindersFileName)};
        };
        const auto dataFilesBefore = dataFiles();
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 5);
        EXPECT_EQ(rig.entries().at(0), c.notice);
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{message, "ATH"})) << "the start went on";
        EXPECT_EQ(rig.pending(), damaged) << "never written over in this run";
        EXPECT_EQ(dataFiles(), dataFilesBefore) << "no data file needed writing either";
    }
}

TEST(Restart, APendingFileThatCannotBeWrittenIsANoticeAndThePageGoesOut) {
    Restart rig;
    rig.writeFiles({1});
    rig.sim.files.failWrites = true;
    rig.ringAt(2, 13, 1, 10);
    rig.ringAt(2, 13, 6, 10);
    rig.runUntil(13, 10);
    EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{message, "ATH", "ATDT111@2*13:06*2#;H0", "ATH"}));
    std::vector<std::string> notices;
    for (const std::string& e : rig.entries())
        if (e.starts_with("    Cannot write .telomira.pending")) notices.push_back(e);
    EXPECT_EQ(notices.size(), 1u) << "once, while no write gets through";
}

TEST(Restart, APageThatCouldNotBeWrittenIsWrittenAsSoonAsTheDiskHasRoomAgain) {
    // The disk has room again 16 s into the begin-dial delay, with no step
    // of the cycle until its end: the file holds the page within a second.
    Restart rig;
    rig.writeFiles({1});
    rig.sim.files.failWrites = true;
    rig.ringAt(2, 13, 1, 10);
    std::string during, after;
    rig.probeAt(13, 1, 40, [&] {
        during = rig.pending();
        rig.sim.files.failWrites = false;
    });
    rig.probeAt(13, 1, 41, [&] { after = rig.pending(); });
    rig.runUntil(13, 5);
    EXPECT_EQ(during, "<missing>");
    EXPECT_EQ(dialLinesIn(after), dialLinesOf({1})) << after;
    EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{message, "ATH"}));
    EXPECT_EQ(rig.pending(), "") << "nothing waits once the page went out";
}

TEST(Restart, WhatWaitsIsAnEventWhenItChanges) {
    Restart rig;
    rig.program.options.eventsFile = "events.jsonl";
    rig.writeFiles({1, 2});
    rig.ringAt(2, 13, 1, 10);
    rig.runUntil(13, 5);
    std::vector<std::string> waiting;
    const std::string& events = rig.sim.eventsFile.files["events.jsonl"];
    for (std::size_t at = events.find("pages-waiting"); at != std::string::npos;
         at = events.find("pages-waiting", at + 1))
        waiting.push_back(events.substr(at - 9, events.find('\n', at) - at + 9));
    EXPECT_EQ(
        waiting,
        (std::vector<std::string>{
            // The start tells what waits from the last run: nothing.
            R"("event":"pages-waiting","waiting":0})",
            R"("event":"pages-waiting","call":1,"rings":2,"dialled":"111 222","result":"waiting to dial, due 2026-03-05T13:03:09+00:00","waiting":1})",
            R"("event":"pages-waiting","call":1,"rings":2,"dialled":"222","result":"waiting for the next number, due 2026-03-05T13:03:21+00:00","waiting":1})",
            R"("event":"pages-waiting","waiting":0})",
        }));
}

}  // namespace
}  // namespace telomira::callstest
