/*
 * Checks the monitoring loop on a simulated platform: tests script modem replies, key presses and
 * device states at virtual times, run the loop, and compare status line, screen, log file and sent
 * lines. The Monitoring fixture sets up the program by hand and opens the modem channel, so its
 * tests call enterMonitoring, monitorLoop or runMonitoring directly. The MonitoringProgram tests
 * instead run a whole Station through start-up with data files in place. Events and probes must be
 * scheduled before the run starts, because the loop gives control back only by an exception or the
 * end of the program.
 */
#include <gtest/gtest.h>

#include <deque>

#include "app/station.h"
#include "app/key_handlers.h"
#include "app/monitor.h"
#include "core/control.h"
#include "core/program.h"
#include "modem/modem_commands.h"
#include "scenario/modem_script_peer.h"
#include "sim/hayes_modem.h"
#include "sim/sim_platform.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"
#include "ui/menus.h"
#include "ui/trap_handlers.h"

namespace telomira {
namespace {

using modemtest::ScriptPeer;

// Virtual times are in milliseconds, so 10 * second is 10,000 on the simulated clock.
constexpr std::int64_t second = 1000, minute = 60'000;

// The search resumes one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". The pieces counted here cannot overlap themselves, which makes the result
// a plain number of entries.
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The program after start-up, at 14:00:00, with a modem that answers every
// command with OK; the answers to the initialisation line can be scripted.
struct Monitoring : ::testing::Test {
    // Declaration order matters: sim is built before the station that is given its platform, and
    // is destroyed after it.
    SimPlatform sim;
    Station station{sim.platform};
    Program& p = station.program;
    ScriptPeer peer;
    std::deque<std::string> initAnswers;  // "" = silence; default "0\r"
    std::int64_t start = 0;

    void SetUp() override {
        sim.serial.attach(&peer);
        peer.onLine = [this](const std::string& line, std::int64_t t) {
            // The prefix picks out the full initialisation line; the bare ATV0 of the start-up
            // check does not match it. Each such line uses up one scripted answer, and once the
            // queue is empty the default "0\r" returns. With {"0\r", "", "0\r"} the second
            // initialisation meets silence and the third succeeds.
            if (line.starts_with("ATV0E0")) {
                std::string answer = "0\r";
                if (!initAnswers.empty()) {
                    answer = initAnswers.front();
                    initAnswers.pop_front();
                }
                if (!answer.empty()) peer.sendAt(t + 100, answer);
            } else {
                // A dial line is answered after 2 seconds and other commands after 100 ms, so a
                // dialled call takes visible virtual time.
                peer.sendAt(t + (line.starts_with("ATDT") ? 2000 : 100), "0\r");
            }
        };
        installTrapHandlers(station);
        fillMenuTexts(p.s);
        functionKeyTrapsOn(p);
        // Start-up itself is not run in this fixture; its result is set by hand here, together
        // with the trap handlers and menu texts above.
        p.s.startupDone = 1;
        buildComOpenString(p.s);
        station.line.modem.openModemChannel();
        // Taken last, so the times in the tests count from the moment the channel is open and
        // monitoring can begin.
        start = p.nowMs();
    }
    // Runs the piece until the virtual time `untilMs`.
    template <class Piece>
    void runUntil(std::int64_t untilMs, Piece piece) {
        // The monitoring functions have no normal return, so reaching the time limit, seen as
        // SimulationEnd, is the expected way out and a return is a failure. Other exceptions are
        // not caught and reach the test. The limit is an absolute virtual time, not a duration.
        sim.waiter.endMs = untilMs;
        try {
            piece();
            ADD_FAILURE() << "the piece returned";
        } catch (const SimulationEnd&) {}
    }
    // A status line shorter than n is returned whole; without that case the unsigned subtraction
    // would wrap round and substr would throw.
    std::string tail(std::size_t n) const {
        const std::string& s = p.s.statusLine;
        return s.size() < n ? s : s.substr(s.size() - n);
    }
    std::vector<std::string> initLines() const {
        std::vector<std::string> out;
        for (const auto& line : peer.lines)
            if (line.starts_with("ATV0E0")) out.push_back(line);
        return out;
    }
};

// The call count starts at 5 to show that entering monitoring sets it back to 0. Rows and columns
// count from 1; the heading occupies rows 2 to 7, and rows 8 to 25 must be blank because the call
// entries are written from row 8 on.
TEST_F(Monitoring, LoopEntryInitialisesTheModemAndDrawsTheMainScreen) {
    p.s.callCount = 5;
    enterMonitoring(station);
    EXPECT_EQ(peer.lines, std::vector<std::string>{"ATV0E0X2M1L1S7=15S11=70"});
    const Screen& screen = p.screen;
    EXPECT_EQ(screen.charAt(2, 1), 0xC9);
    EXPECT_EQ(screen.charAt(2, 80), 0xBB);
    for (int row : {3, 4}) EXPECT_EQ(screen.charAt(row, 1), 0xCC) << row;
    for (int row : {5, 6}) EXPECT_EQ(screen.charAt(row, 80), 0xBA) << row;
    EXPECT_EQ(screen.charAt(7, 1), 0xC8);
    EXPECT_EQ(screen.text(3, 28, 14), " TELOMIRA LOG ");
    EXPECT_EQ(screen.attributeAt(3, 28), 0x1F);
    EXPECT_EQ(screen.text(5, 5, 26), " Call                 Ring");
    EXPECT_EQ(screen.text(6, 5, 43), "Number     Time       Count          Result");
    EXPECT_EQ(screen.attributeAt(6, 5), 0x1B);
    for (int row = 8; row <= 25; ++row) {
        EXPECT_EQ(screen.text(row), std::string(80, ' ')) << row;
        EXPECT_EQ(screen.attributeAt(row, 40), 0x1E) << row;
    }
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(p.s.callCount, 0);
    EXPECT_EQ(p.s.newCallFlag, 0);
    EXPECT_FALSE(p.s.pickUpFormFollows) << "the phone numbers form no longer leads to the pick-up form";
}

// Each case leaves stale cycle state behind and then starts the loop again. The shown number is
// callCount + 1, padded on the left to 7 columns, so a count of 9 gives "     10" and 98 gives "
// 99".
TEST_F(Monitoring, LoopStartResetsTheCycleAndKeepsTheNumbersRightEdgeInColumn7) {
    enterMonitoring(station);
    struct Case {
        Long callCount;
        std::string number;  // columns 1-7 of the entry
    };
    // The first entry stands in row 8, and the line break added after each case moves the next one
    // down a row. Four runs of 10 seconds stay within the first minute, so every case can expect
    // 2:00 PM.
    int row = 8;
    for (const Case& c : {Case{0, "      1"}, Case{8, "      9"}, Case{9, "     10"}, Case{98, "     99"}}) {
        p.s.callCount = c.callCount;
        p.s.pendingCalls = 2;
        p.s.retriesLeft = 0;
        p.s.modemOffline = 1;
        // A window left armed from an earlier cycle must be gone once the loop has started, or a
        // later failure would be handled by the wrong one.
        station.line.modem.arm(ErrorWindow::modemOffline);
        runUntil(p.nowMs() + 10 * second, [&] { monitorLoop(station); });
        EXPECT_EQ(p.screen.text(row, 1, 32), c.number + "       2:00 PM    Waiting");
        EXPECT_EQ(p.s.pendingCalls, 1);
        EXPECT_EQ(p.s.retriesLeft, p.s.retryCount);
        EXPECT_EQ(p.s.modemOffline, 0);
        EXPECT_EQ(station.line.modem.armed(), ErrorWindow::none);
        p.s.statusLine += p.s.lineBreak;  // as if the cycle had closed it
        ++row;
    }
}

TEST_F(Monitoring, F5BeforeTheLoopStartIsForgottenAndF5DuringTheWaitStartsATestCall) {
    enterMonitoring(station);
    // Stands for an F5 pressed before the loop starts. If the loop kept it, the probe at 39
    // seconds would no longer find "Waiting" at the end of the status line.
    p.s.simulateRequest = 1;
    sim.keys.at(start + 40 * second, ScriptedKeys::functionKey(5));
    std::string before, after;
    sim.waiter.at(start + 39 * second, [&] { before = tail(7); });
    // One millisecond after the key is enough, since the key ends the wait at once. The label is
    // compared over 8 columns, hence the space after "Testing".
    sim.waiter.at(start + 40 * second + 1, [&] { after = tail(8); });
    runUntil(start + 41 * second, [&] { monitorLoop(station); });
    EXPECT_EQ(before, "Waiting");
    EXPECT_EQ(after, "Testing ");
}

TEST_F(Monitoring, RepliesWaitingAtTheLoopStartAreDiscardedOnlyLaterInputEndsTheWait) {
    enterMonitoring(station);
    peer.sendAt(start + 100, "0\r3\r");
    // Lets the two replies arrive before the loop starts. The assertion after it proves they are
    // really waiting; otherwise the test would pass without anything having been discarded.
    p.waitUntil(start + 500);
    ASSERT_TRUE(station.line.modem.modemInputWaiting());
    peer.sendAt(start + 30 * second, "2\r");
    std::string before, after;
    sim.waiter.at(start + 29 * second, [&] { before = tail(7); });
    sim.waiter.at(start + 30 * second + 1, [&] { after = tail(8); });
    runUntil(start + 31 * second, [&] { monitorLoop(station); });
    EXPECT_EQ(before, "Waiting");
    EXPECT_EQ(after, "Checking");
}

TEST_F(Monitoring, TheShownClockChangesExactlyAtTheMinuteAndTheIdleWaitWakesOncePerMinute) {
    sim.clock.setLocalTime(2026, 12, 20, 14, 4, 30);
    // The clock is set to 14:04:30, so the next minute begins 30 seconds later. The probes one
    // millisecond before and after it pin the change from 2:04 to 2:05. This is computed before
    // enterMonitoring, which itself uses up some virtual time.
    const std::int64_t atMinute = p.nowMs() + 30 * second;
    enterMonitoring(station);
    std::string before, after;
    sim.waiter.at(atMinute - 1, [&] { before = p.screen.text(8, 14, 8); });
    sim.waiter.at(atMinute + 1, [&] { after = p.screen.text(8, 14, 8); });
    const auto wakes = sim.waiter.waits;
    runUntil(atMinute + 10 * minute, [&] { monitorLoop(station); });
    EXPECT_EQ(before, " 2:04 PM");
    EXPECT_EQ(after, " 2:05 PM");
    EXPECT_EQ(p.screen.text(8, 1, 32), "      1       2:15 PM    Waiting");
    // The run crosses 11 minute boundaries, 2:05 to 2:15, and the two probes add two wakes, which
    // makes 13; the limit leaves a little room but would catch a loop that polls.
    EXPECT_LE(sim.waiter.waits - wakes, 15u);  // about one per minute, plus the two probes
}

TEST_F(Monitoring, RemindersAreCheckedWhenTheShownMinuteChangesNotInTheLoopStartsMinute) {
    p.s.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    p.s.phoneNumbers[1][0] = "5551234";
    for (std::size_t k : {1u, 2u}) {
        p.s.reminderSelected[k] = 2;
        p.s.reminderMessages[k] = "42";
    }
    p.s.reminderTimes[1] = " 2:04 PM";  // the minute the loop starts in
    p.s.reminderTimes[2] = " 2:06 PM";
    sim.clock.setLocalTime(2026, 12, 20, 14, 4, 30);
    // 14:04:30 plus 90 seconds is 14:06:00, the minute of reminder 2. Until one millisecond before
    // it nothing may be due, although reminder 1 carries the minute in which the loop starts.
    const std::int64_t at206 = p.nowMs() + 90 * second;
    enterMonitoring(station);
    Long dueBefore = -1, dueAt = -1;
    std::string labelAt;
    sim.waiter.at(at206 - 1, [&] { dueBefore = p.s.reminderToSend; });
    sim.waiter.at(at206 + 1, [&] {
        dueAt = p.s.reminderToSend;
        // The time "2:06 PM" has 7 characters and 4 spaces follow it, so the label begins 11
        // characters after the match.
        labelAt = p.s.statusLine.substr(p.s.statusLine.find("2:06 PM") + 11, 8);
    });
    runUntil(at206 + 2 * second, [&] { monitorLoop(station); });
    EXPECT_EQ(dueBefore, 0);
    EXPECT_EQ(dueAt, 2);
    EXPECT_EQ(labelAt, "Reminder");
}

TEST_F(Monitoring, AnOffLineEpisodeIsReportedOnceEvenWhenTheReinitialisationFailsToo) {
    // The first answer serves the initialisation on entering monitoring, the empty one the first
    // recovery pass, and the last the second pass, which gets the modem back.
    initAnswers = {"0\r", "", "0\r"};  // the first re-initialisation gets no answer
    peer.sendAt(start + 10 * second, "2\r");
    // The "2" at 10 seconds ends the wait and turns the entry into "Checking"; the "3" at 16
    // seconds, during that check, starts the off-line recovery.
    peer.sendAt(start + 16 * second, "3\r");
    runUntil(start + 50 * second, [&] { runMonitoring(station); });
    EXPECT_EQ(initLines().size(), 3u);
    // Every pass of the recovery ends a data connection the modem may be in
    // before its initialisation line; a modem in command mode takes the
    // escape and ATH as one line.
    const std::string init = "ATV0E0X2M1L1S7=15S11=70";
    EXPECT_EQ(peer.lines, (std::vector<std::string>{init, "+++ATH", init, "+++ATH", init}));
    EXPECT_EQ(p.s.statusLine,
              "      1       2:00 PM    Checking    Modem off line??? - Reinitializing\r"
              "      1       2:00 PM    Waiting");
    EXPECT_EQ(sim.files.content("TL_LOG.DAT"), "12-20-2026\t 1 \t14:00\t 1 \tModem off Line ??? - Reinitializing\r\n");
    EXPECT_EQ(p.s.modemOffline, 0);
    EXPECT_EQ(station.line.modem.armed(), ErrorWindow::none);
    // No call was completed, so the count stays at 0 and the entry after the recovery is again
    // number 1.
    EXPECT_EQ(p.s.callCount, 0);
    EXPECT_EQ(p.screen.text(8, 1, 71), "      1       2:00 PM    Checking    Modem off line??? - Reinitializing");
}

TEST_F(Monitoring, ALostDeviceIsReopenedEveryTwoSecondsUntilItReturns) {
    // The device goes at 14:00:10 and is back six hours later at 20:00:10, which is why the last
    // entry shows 8:00 PM.
    const std::int64_t lost = start + 10 * second, back = lost + 6 * 3600 * second;
    sim.waiter.at(lost, [&] { sim.serial.deviceLost = true; });
    sim.waiter.at(back, [&] { sim.serial.deviceLost = false; });
    std::uint64_t wakesWhileGone = 0;
    // The first probe stores the wake count just after the loss and the second turns it into a
    // difference, so only the hours without the device are measured. At one try per 2 seconds,
    // 21,600 seconds allow 10,800 wakes, plus 10 to spare.
    sim.waiter.at(lost + 1, [&] { wakesWhileGone = sim.waiter.waits; });
    sim.waiter.at(back - 1, [&] { wakesWhileGone = sim.waiter.waits - wakesWhileGone; });
    runUntil(back + 30 * second, [&] { runMonitoring(station); });
    EXPECT_EQ(occurrences(p.s.statusLine, "Modem off line??? - Reinitializing"), 1u);
    EXPECT_EQ(p.s.statusLine,
              "      1       2:00 PM    Waiting    Modem off line??? - Reinitializing\r"
              "    Modem failure: serial device /dev/ttyS1 was lost: Input/output error\r"
              "    Waiting for the modem on /dev/ttyS1: No such file or directory\r"
              "      1       8:00 PM    Waiting");
    EXPECT_EQ(occurrences(*sim.files.content("TL_LOG.DAT"), "\r\n"), 1u);
    // One opening is from SetUp and one from the return of the device; the tries in between open
    // nothing and are not recorded.
    EXPECT_EQ(sim.serial.openedWith.size(), 2u);
    EXPECT_EQ(initLines().size(), 2u);
    // One try per 2-second pause, never a busy loop.
    EXPECT_LE(wakesWhileGone, 6u * 3600u / 2u + 10u);
}

TEST_F(Monitoring, APathLeadingToAnotherDeviceIsWaitedOnUntilTheModemIsBack) {
    // Lost, then for hours the path leads to another device, then the modem
    // is back: the cause and what the recovery waits for are said in
    // indented rows however long the path, the waiting reason in one place
    // that shows the latest, and only the modem is opened.
    const std::string byId = "/dev/serial/by-id/usb-Example_Modem_012345678-if00";  // a row with the text before it
    sim.serial.devicePath = byId;
    // Lost at 14:00:10, another device from 14:01:10, and the modem back three hours after that at
    // 17:01:10, shown as 5:01 PM.
    const std::int64_t lost = start + 10 * second, other = lost + minute, back = other + 3 * 3600 * second;
    sim.waiter.at(lost, [&] { sim.serial.deviceLost = true; });
    sim.waiter.at(other, [&] {
        sim.serial.deviceLost = false;
        sim.serial.otherDevice = true;
    });
    sim.waiter.at(back, [&] { sim.serial.otherDevice = false; });
    std::size_t opensBeforeBack = 0;
    // Counts the connections the peer saw up to the last millisecond before the return; the single
    // one expected is the opening in SetUp.
    sim.waiter.at(back - 1, [&] { opensBeforeBack = peer.connections.size(); });
    runUntil(back + 30 * second, [&] { runMonitoring(station); });
    // clang-format off
    EXPECT_EQ(p.s.statusLine,
              "      1       2:00 PM    Waiting    Modem off line??? - Reinitializing\r"
              "    Modem failure: serial device\r"
              "    " + byId + " was lost: Input/output\r"
              "    error\r"
              "    Waiting for the modem on " + byId + ":\r"
              "    another device is there\r"
              "      1       5:01 PM    Waiting");
    // clang-format on
    EXPECT_EQ(opensBeforeBack, 1u) << "nothing opened while the path led elsewhere";
    EXPECT_EQ(sim.serial.openedWith.size(), 2u);
    EXPECT_EQ(initLines().size(), 2u);
    EXPECT_FALSE(sim.serial.awaitingDevice());
}

TEST_F(Monitoring, AModemSilentDuringATestCallsDialGoesThroughTheOffLineRecoveryAfterEachAttempt) {
    // No window is armed during a simulated call; the reply time limit still
    // ends the wait and the loop comes back. The call is sent once more
    // after each recovery, meets the same silence, and still waits.
    p.s.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    p.s.phoneNumbers[1][0] = "5551234";
    // The fixture's handler is copied before it is replaced, and the new one holds that copy by
    // value. Calling peer.onLine from inside itself would recurse without end. Only dial lines are
    // swallowed, so the initialisation in each recovery still succeeds.
    auto answer = peer.onLine;
    peer.onLine = [&, answer](const std::string& line, std::int64_t t) {
        if (!line.starts_with("ATDT")) answer(line, t);
    };
    sim.keys.at(start + 10 * second, ScriptedKeys::functionKey(5));
    runUntil(start + 9 * minute + 30 * second, [&] { runMonitoring(station); });
    // The first initialisation line belongs to entering monitoring, so the remaining ones count
    // the recoveries. Each must leave one off-line report, one reason and one "*Again*" entry.
    const std::size_t recoveries = initLines().size() - 1;
    ASSERT_GE(recoveries, 3u);
    EXPECT_EQ(occurrences(p.s.statusLine, "Modem off line??? - Reinitializing\r"), recoveries);
    EXPECT_EQ(occurrences(p.s.statusLine, "    Modem failure: the modem did not answer\r"), recoveries);
    EXPECT_EQ(occurrences(p.s.statusLine, "*Again*"), recoveries);
    EXPECT_EQ(occurrences(p.s.statusLine, "Waiting"), 0u) << "no entry waits for a call while the page waits";
    // The run may be cut off at different points of the retry, so the page may be held in either
    // of the two places.
    EXPECT_TRUE(p.s.pageAfterFault.has_value() || p.s.cyclePage.has_value()) << "the page still waits";
}

TEST_F(Monitoring, FailuresGoToTheArmedWindow) {
    // The modem-error handling armed (a settings save reopening the port):
    // its dialog, then the restart.
    station.line.modem.arm(ErrorWindow::modemError);
    // With the channel closed and the device missing, the first use of the modem fails while the
    // modem-error window is armed. The Enter key a second later answers the dialog, and its single
    // beep shows that it came up once.
    station.line.modem.closeModemChannel();
    sim.serial.deviceMissing = true;
    sim.keys.at(start + second, ScriptedKeys::enter());
    // The limit is set directly because this run is to end with RestartProgram; runUntil expects
    // the time limit instead. If the dialog hung, SimulationEnd would come first and fail the
    // check.
    sim.waiter.endMs = start + minute;
    EXPECT_THROW(runMonitoring(station), RestartProgram);
    EXPECT_EQ(p.screen.beepCount(), 1u);
}

TEST_F(Monitoring, AFailureOutsideTheModemEndsTheProgramUnlessTheOffLineWindowIsArmed) {
    // Makes F4 fail: after 5 seconds its handler is replaced, and a second later the key is
    // pressed. The window is armed inside the handler, just before the throw, because the start of
    // the loop disarms whatever was armed earlier. It is captured by value since the handler runs
    // after this lambda has returned.
    const auto failing = [this](ErrorWindow window) {
        sim.waiter.at(p.nowMs() + 5 * second, [this, window] {
            p.keyTraps.setHandler(4, [this, window] {
                station.line.modem.arm(window);
                throw PlatformError("cannot write TL_STNGS.dat: No space left on device", 28);
            });
        });
        sim.keys.at(p.nowMs() + 6 * second, ScriptedKeys::functionKey(4));
    };
    failing(ErrorWindow::none);
    sim.waiter.endMs = start + minute;
    EXPECT_THROW(runMonitoring(station), PlatformError);

    // Drops the text of the first run, so the counts below cover only the recovery in the second.
    p.s.statusLine.clear();
    failing(ErrorWindow::modemOffline);
    runUntil(p.nowMs() + minute, [&] { runMonitoring(station); });
    EXPECT_EQ(occurrences(p.s.statusLine, "Modem off line??? - Reinitializing"), 1u);
    EXPECT_EQ(occurrences(p.s.statusLine, "No space"), 0u);
}

// Data files with one selected number, so start-up asks nothing.
void putDataFiles(SimPlatform& sim) {
    // The contents come from the program's own text functions, so the files keep the format the
    // program reads. Fields not set here keep the defaults of State.
    State files;
    files.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    files.phoneNumbers[1] = {"5551234", "Pager"};
    sim.files.put(settingsFileName, settingsFileText(files));
    sim.files.put(numbersFileName, numbersFileText(files));
    sim.files.put(remindersFileName, remindersFileText(files));
}

// The whole program from its first step, with data files in place.
TEST(MonitoringProgram, StartsChecksTheModemWaitsAndEndsOnF10) {
    SimPlatform sim;
    ScriptPeer peer;
    peer.answerEveryLine("0\r");
    sim.serial.attach(&peer);
    putDataFiles(sim);
    Station station(sim.platform);
    Program& program = station.program;
    const std::int64_t start = sim.clock.monotonicMs();
    std::string entry;
    sim.waiter.at(start + 30 * second, [&] { entry = program.screen.text(8, 1, 32); });
    sim.keys.at(start + minute, ScriptedKeys::functionKey(10));
    // F10 comes after one minute, well before the limit of two, so the exit code 0 shows that the
    // key ended the program; a run cut off by the limit yields nullopt, as the tests below expect.
    EXPECT_EQ(sim.run(station, start + 2 * minute), std::optional<int>(0));
    // The bare ATV0 is the modem check at start-up, and the full line is the initialisation on
    // entering monitoring. Neither may be sent twice.
    EXPECT_EQ(peer.lines, (std::vector<std::string>{"ATV0", "ATV0E0X2M1L1S7=15S11=70"}));
    EXPECT_EQ(entry, "      1       2:00 PM    Waiting");
}

TEST(MonitoringProgram, AModemThatAppearsAfterTheStartIsFoundWithoutAKey) {
    // A USB modem that shows up 45 seconds after the start: the dialog
    // names the missing device, checks again by itself and the program
    // starts over on its own until the modem answers.
    SimPlatform sim;
    HayesModem modem;
    modem.attachTo(sim.serial);
    putDataFiles(sim);
    sim.serial.deviceMissing = true;
    Station station(sim.platform);
    Program& program = station.program;
    const std::int64_t start = sim.clock.monotonicMs();
    std::string problem;
    sim.waiter.at(start + 20 * second, [&] { problem = program.screen.text(12); });
    sim.waiter.at(start + 45 * second, [&] { sim.serial.deviceMissing = false; });
    std::int64_t mainScreenAt = -1;
    // One probe per second from the 45th second records the first time the main screen is seen; t
    // is captured by value so that each probe keeps its own time. The entry must read 2:01 PM, so
    // it can match from 14:01:00 on, and the limit below ends at 14:01:45.
    for (std::int64_t t = start + 45 * second; t < start + 2 * minute; t += second)
        sim.waiter.at(t, [&, t] {
            if (mainScreenAt < 0 && program.screen.text(8, 1, 32) == "      1       2:01 PM    Waiting")
                mainScreenAt = t;
        });
    EXPECT_EQ(sim.run(station, start + 2 * minute), std::nullopt);
    EXPECT_NE(problem.find("serial device /dev/ttyS1: No such file or directory"), std::string::npos) << problem;
    EXPECT_TRUE(sim.keys.empty());
    ASSERT_GE(mainScreenAt, 0) << program.s.statusLine;
    EXPECT_LE(mainScreenAt - (start + 45 * second), minute) << "found within a minute";
    EXPECT_EQ(sim.serial.openedWith.size(), 1u);
    EXPECT_EQ(program.screen.beepCount(), 2u);  // one dialog before each check by itself
}

TEST(MonitoringProgram, APoweredUpModemWithEchoPassesTheCheckAndIsSetUp) {
    SimPlatform sim;
    HayesModem modem;
    modem.attachTo(sim.serial);
    putDataFiles(sim);
    Station station(sim.platform);
    Program& program = station.program;
    // The settings checked below follow from the initialisation line: E0 turns echo off, V0
    // selects numeric results, X2 the result set, M1 and L1 the speaker, and S7=15 and S11=70 the
    // two registers.
    EXPECT_EQ(sim.run(station, sim.clock.monotonicMs() + 30 * second), std::nullopt);
    EXPECT_FALSE(modem.echoOn());
    EXPECT_FALSE(modem.verbal());
    EXPECT_EQ(modem.resultSet(), 2);
    EXPECT_EQ(modem.speakerMode(), 1);
    EXPECT_EQ(modem.speakerVolume(), 1);
    EXPECT_EQ(modem.registerValue(7), 15);
    EXPECT_EQ(modem.registerValue(11), 70);
    EXPECT_EQ(program.screen.beepCount(), 0u);
    EXPECT_EQ(program.s.statusLine, "      1       2:00 PM    Waiting");
}

TEST(MonitoringProgram, ADeviceLostWhileDialingIsReopenedAndTheCallIsPagedAgain) {
    SimPlatform sim;
    HayesModem modem;
    modem.attachTo(sim.serial);
    putDataFiles(sim);
    Station station(sim.platform);
    Program& program = station.program;
    const std::int64_t start = sim.clock.monotonicMs();
    modem.ring(4, start + 10 * second);
    // The outcome is queued for one dial only: the first attempt loses the device, and the second,
    // after the device is back at 14:05, goes through.
    modem.queueDialOutcome(DialOutcome::lostDevice());
    sim.waiter.at(start + 5 * minute, [&] { sim.serial.deviceLost = false; });
    EXPECT_EQ(sim.run(station, start + 5 * minute + 30 * second), std::nullopt);
    const std::string& status = program.s.statusLine;
    EXPECT_EQ(occurrences(status, "Modem off line??? - Reinitializing"), 1u);
    EXPECT_EQ(occurrences(status, "    Modem failure: serial device /dev/ttyS1 was lost: Input/output error\r"), 1u);
    // The repeated call stays number 1 and is marked "*Again*"; only after it has been sent does
    // the next entry take number 2.
    EXPECT_TRUE(
        status.ends_with("\r      1       2:05 PM    *Again*     Call Sent Successfully   \r"
                         "      2       2:05 PM    Waiting"))
        << status;
    EXPECT_EQ(sim.serial.openedWith.size(), 2u);
    ASSERT_EQ(modem.dialLines().size(), 2u);
    // The second dial line must equal the first, so the repeated page carries the same content
    // although five minutes have passed.
    EXPECT_EQ(modem.dialLines()[1], modem.dialLines()[0]);
    EXPECT_EQ(*sim.files.content("TL_LOG.DAT"),
              "12-20-2026\t 1 \t14:00\t 4 \tModem off Line ??? - Reinitializing\r\n"
              "12-20-2026\t 1 \t14:05\t *Again*\tCall Sent Successfully   \r\n");
}

}  // namespace
}  // namespace telomira
