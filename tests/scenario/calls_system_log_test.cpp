// The system log (--syslog) through the whole program: the lines a run
// writes, their weight, the started line that waits for the modem's device,
// the limits under a fault that repeats and under many calls, the warning
// said again while the line is not watched, the ident, and a log that
// cannot be reached.
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "core/events.h"
#include "core/system_log_outlet.h"

namespace telomira::callstest {
namespace {

using Line = SimSystemLog::Line;

// Keeps the order of writing, so a comparison with a whole vector also catches a line too many, a
// missing one or two swapped.
std::vector<std::string> texts(const SimSystemLog& log) {
    std::vector<std::string> found;
    for (const Line& line : log.lines) found.push_back(line.text);
    return found;
}

// Runs parallel to texts(): the level at index i belongs to the text at index i.
std::vector<LogLevel> levels(const SimSystemLog& log) {
    std::vector<LogLevel> found;
    for (const Line& line : log.lines) found.push_back(line.level);
    return found;
}

TEST(SystemLog, ARunWritesItsLifeAsADaemonDoesAndNothingElse) {
    CallRig rig;
    rig.program.options.systemLog = true;
    rig.writeFiles({1});
    // Busy until given up, then the device goes away for a minute.
    for (int i = 0; i < 4; ++i) rig.modem.queueDialOutcome(DialOutcome::result(7));
    // The four busy results queued above cover the first dial and three retries. The first three
    // are told as failures; the fourth uses up the retries and is told as giving up instead.
    rig.ringAt(2, 13, 1, 10);
    // The outage begins well after the 13:01 call has been given up, so its lines cannot mix with
    // those of the page. It lasts 60 seconds, which is where "after 1 minute" in the last line
    // comes from.
    rig.sim.waiter.at(rig.at(13, 20, 0), [&] { rig.sim.serial.deviceLost = true; });
    rig.sim.waiter.at(rig.at(13, 21, 0), [&] { rig.sim.serial.deviceLost = false; });
    rig.runUntil(13, 25);
    const std::vector<std::string> lines = texts(rig.sim.systemLog);
    // One cause, two lines: the outage is told once for the modem and once for the watch on the
    // line, both ending in this text.
    const std::string lost = "serial device " + rig.sim.serial.devicePath + " was lost: Input/output error";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "started in /sim, modem on " + rig.sim.serial.devicePath,
                         "call 1, 2 rings",
                         "page to 111 for call 1 failed: Phone is Busy: Will Retry",
                         "page to 111 for call 1 failed: Phone is Busy: Will Retry",
                         "page to 111 for call 1 failed: Phone is Busy: Will Retry",
                         "page to 111 for call 1 given up: Giving Up after 3 retries",
                         "modem off line: Modem failure: " + lost,
                         "not watching the line: off line: Modem failure: " + lost,
                         "modem back on line",
                         "watching the line again, after 1 minute",
                     }));
    using L = LogLevel;
    // The weight follows the outcome: a page that will be retried is a warning, one given up is an
    // error, and a call or a recovery is information.
    EXPECT_EQ(levels(rig.sim.systemLog), (std::vector<LogLevel>{L::info, L::info, L::warning, L::warning, L::warning,
                                                                L::error, L::warning, L::warning, L::info, L::info}));
    // The events file and the event command stay off.
    EXPECT_TRUE(rig.sim.eventsFile.files.empty());
    EXPECT_TRUE(rig.sim.processes.commands.empty());
}

TEST(SystemLog, TheStartedLineWaitsForTheModemOnlySoLong) {
    // The Modem's owner tells where the modem is, as in the program.
    SimPlatform sim;
    Station station(sim.platform);
    Program& p = station.program;
    p.options.systemLog = true;
    emitEvent(p, plainEvent(EventName::started));
    // The started line is held back so that it can name the modem's device. After 9 seconds it is
    // still held; after 10 in all it goes out anyway and says the modem is not open.
    p.waitUntil(p.nowMs() + 9'000);
    EXPECT_TRUE(sim.systemLog.lines.empty());
    p.waitUntil(p.nowMs() + 1'000);
    EXPECT_EQ(texts(sim.systemLog), std::vector<std::string>{"started in /sim, modem not open (/dev/ttyS1)"});

    // Another line never waits behind it.
    SimPlatform other;
    // A fresh platform and station, because the started line of the first one is already written
    // and could not be held back again.
    Station otherStation(other.platform);
    Program& q = otherStation.program;
    q.options.systemLog = true;
    emitEvent(q, plainEvent(EventName::started));
    // No time passes between the two events. The second pushes the held started line out first, so
    // the log keeps the order of events without the 10 seconds.
    emitEvent(q, plainEvent(EventName::ended, "the terminal cannot show colours"));
    EXPECT_EQ(texts(other.systemLog), (std::vector<std::string>{"started in /sim, modem not open (/dev/ttyS1)",
                                                                "ended: the terminal cannot show colours"}));
    // An end with a reason like this one weighs as an error, whereas "exit status 0" in the next
    // test is only information.
    EXPECT_EQ(other.systemLog.lines[1].level, LogLevel::error);
}

TEST(SystemLog, AFaultThatRepeatsWritesAFewLinesAMinuteAndTheEndAlways) {
    SimPlatform sim;
    Program p(sim.platform);
    p.options.systemLog = true;
    // Each round makes four lines: modem off line, watch stopped, modem back, watch resumed.
    // Thirty rounds at one moment of the simulated clock make 120, far beyond the limit for a
    // minute.
    for (int i = 0; i < 30; ++i) {
        emitEvent(p, plainEvent(EventName::modemOffline, "Modem failure: serial device lost"));
        emitEvent(p, plainEvent(EventName::modemBack));
    }
    EXPECT_EQ(sim.systemLog.lines.size(), SystemLogOutlet::faultLinesPerMinute);
    // One second short of the minute the budget is still used up, so this event is only counted
    // among those left out.
    sim.clock.advanceTo(p.nowMs() + 59'000);
    emitEvent(p, plainEvent(EventName::modemBack));
    EXPECT_EQ(sim.systemLog.lines.size(), SystemLogOutlet::faultLinesPerMinute);
    // Now 60 seconds have passed and a line gets through again, carrying the count: 120 from the
    // rounds and 1 at 59 seconds make 121, less the 5 written, leaves 116.
    sim.clock.advanceTo(p.nowMs() + 1'000);
    emitEvent(p, plainEvent(EventName::modemBack));
    ASSERT_EQ(sim.systemLog.lines.size(), SystemLogOutlet::faultLinesPerMinute + 1);
    // Each outage and return is also the watch stopped and resumed.
    EXPECT_EQ(sim.systemLog.lines.back().text, "modem back on line (116 lines left out before this)");
    // The line just written took one place of the new minute's five. Four of these ten fill the
    // rest and six are left out.
    for (int i = 0; i < 10; ++i) emitEvent(p, plainEvent(EventName::modemBack));
    // The end is written although the budget is used up, and it also carries the count of 6, so
    // the log does not lose track of what was dropped.
    emitEvent(p, plainEvent(EventName::ended, "exit status 0"));
    EXPECT_EQ(sim.systemLog.lines.back().text, "ended: exit status 0 (6 lines left out before this)");
    EXPECT_EQ(sim.systemLog.lines.back().level, LogLevel::info);
}

TEST(SystemLog, ALineNotWatchedIsAWarningSaidAgainEveryHalfHourUnderItsOwnIdent) {
    SimPlatform sim;
    // The waits below reach 120 minutes, so the simulated wait must not stop at an end of its own.
    sim.waiter.endMs = noDeadline;
    Station station(sim.platform);
    Program& p = station.program;
    p.options.systemLog = true;
    p.options.systemLogIdent = "telomira-office";
    const std::int64_t start = p.nowMs();
    emitEvent(p, plainEvent(EventName::started));
    // This event also releases the started line. Unlike modemOffline it adds no modem line of its
    // own: its cause appears only within the warning about the watch.
    emitEvent(p, plainEvent(EventName::modemNotResponding, "serial device /dev/ttyS1: No such file or directory"));
    // 65 minutes take in the reminders at 30 and 60 but not one at 90, and give the resumed line a
    // length that is no multiple of the half hour.
    p.waitUntil(start + 65 * 60'000);
    emitEvent(p, plainEvent(EventName::watching));
    const std::string why = "modem not responding: serial device /dev/ttyS1: No such file or directory";
    EXPECT_EQ(texts(sim.systemLog), (std::vector<std::string>{
                                        "started in /sim, modem not open (/dev/ttyS1)",
                                        "not watching the line: " + why,
                                        "still not watching the line, for 30 minutes: " + why,
                                        "still not watching the line, for 60 minutes: " + why,
                                        "watching the line again, after 65 minutes",
                                    }));
    EXPECT_EQ(levels(sim.systemLog), (std::vector<LogLevel>{LogLevel::info, LogLevel::warning, LogLevel::warning,
                                                            LogLevel::warning, LogLevel::info}));
    EXPECT_EQ(sim.systemLog.ident, "telomira-office");
    // Reminders at 90 and 120 minutes would fall within this wait if watching had not ended them.
    p.waitUntil(start + 120 * 60'000);
    EXPECT_EQ(sim.systemLog.lines.size(), 5u) << "nothing more once it is watched";
}

TEST(SystemLog, CallsAndPagesHaveABudgetOfTheirOwn) {
    SimPlatform sim;
    Program p(sim.platform);
    p.options.systemLog = true;
    // One event is reused with a new number each time, and it still holds number 15 after the
    // loop.
    Event call = plainEvent(EventName::call);
    call.rings = 1;
    for (long i = 1; i <= 15; ++i) {
        call.callNumber = i;
        emitEvent(p, call);
    }
    emitEvent(p, plainEvent(EventName::modemOffline, "cause"));
    const std::vector<std::string> lines = texts(sim.systemLog);
    // Of the 15 calls 10 are written. The two lines more come from the single modemOffline: the
    // modem off line and the watch stopped.
    ASSERT_EQ(lines.size(), SystemLogOutlet::callLinesPerMinute + 2);
    EXPECT_EQ(lines[SystemLogOutlet::callLinesPerMinute - 1], "call 10, 1 ring");
    EXPECT_EQ(lines[SystemLogOutlet::callLinesPerMinute], "modem off line: cause")
        << "a storm of calls keeps no fault out";
    // A minute later the calls have room again. The line names call 15, the number left in the
    // event, and counts the 5 calls dropped before, not the fault lines.
    sim.clock.advanceTo(p.nowMs() + 60'000);
    emitEvent(p, call);
    EXPECT_EQ(sim.systemLog.lines.back().text, "call 15, 1 ring (5 lines left out before this)");
}

TEST(SystemLog, ALogThatCannotBeReachedIsNotedOnceUntilALineGetsThrough) {
    SimPlatform sim;
    Program p(sim.platform);
    p.options.systemLog = true;
    // Counts every occurrence in the status line rather than testing for one, because the point is
    // whether the note is repeated.
    const auto notes = [&] {
        std::size_t count = 0;
        for (std::size_t at = p.s.statusLine.find("System log: "); at != std::string::npos;
             at = p.s.statusLine.find("System log: ", at + 1))
            ++count;
        return count;
    };
    sim.systemLog.unreachable = true;
    // Two failures in a row leave one note; without that, each event during an outage of the log
    // would add another to the status line.
    emitEvent(p, plainEvent(EventName::modemBack));
    emitEvent(p, plainEvent(EventName::modemBack));
    EXPECT_EQ(notes(), 1u);
    EXPECT_NE(p.s.statusLine.find("    System log: cannot reach /dev/log: No such file or directory"),
              std::string::npos);
    // A line that gets through arms the note again, so the next failure is a new one and is told.
    // The four events stay below the five fault lines a minute, so the limit plays no part here.
    sim.systemLog.unreachable = false;
    emitEvent(p, plainEvent(EventName::modemBack));
    sim.systemLog.unreachable = true;
    emitEvent(p, plainEvent(EventName::modemBack));
    EXPECT_EQ(notes(), 2u);
    // Only the event sent while the log could be reached is there; the lines that failed are not
    // written later.
    EXPECT_EQ(sim.systemLog.lines.size(), 1u);
}

}  // namespace
}  // namespace telomira::callstest
