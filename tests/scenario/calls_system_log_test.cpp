// The system log (--syslog) through the whole program: the lines a run
// writes, their weight, the started line that waits for the modem's device,
// the limit under a fault that repeats, and a log that cannot be reached.
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "core/events.h"
#include "core/system_log_outlet.h"

namespace telomira::callstest {
namespace {

using Line = SimSystemLog::Line;

std::vector<std::string> texts(const SimSystemLog& log) {
    std::vector<std::string> found;
    for (const Line& line : log.lines) found.push_back(line.text);
    return found;
}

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
    rig.ringAt(2, 13, 1, 10);
    rig.sim.waiter.at(rig.at(13, 20, 0), [&] { rig.sim.serial.deviceLost = true; });
    rig.sim.waiter.at(rig.at(13, 21, 0), [&] { rig.sim.serial.deviceLost = false; });
    rig.runUntil(13, 25);
    const std::vector<std::string> lines = texts(rig.sim.systemLog);
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "started in /sim, modem on " + rig.sim.serial.devicePath);
    EXPECT_EQ(lines[1], "page to 111 given up (call 1): Giving Up after 3 retries");
    EXPECT_TRUE(lines[2].starts_with("modem off line: Modem failure: ")) << lines[2];
    EXPECT_EQ(lines[3], "modem back on line");
    EXPECT_EQ(levels(rig.sim.systemLog),
              (std::vector<LogLevel>{LogLevel::info, LogLevel::error, LogLevel::warning, LogLevel::info}));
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
    p.waitUntil(p.nowMs() + 9'000);
    EXPECT_TRUE(sim.systemLog.lines.empty());
    p.waitUntil(p.nowMs() + 1'000);
    EXPECT_EQ(texts(sim.systemLog), std::vector<std::string>{"started in /sim, modem not open (/dev/ttyS1)"});

    // Another line never waits behind it.
    SimPlatform other;
    Station otherStation(other.platform);
    Program& q = otherStation.program;
    q.options.systemLog = true;
    emitEvent(q, plainEvent(EventName::started));
    emitEvent(q, plainEvent(EventName::ended, "the terminal cannot show colours"));
    EXPECT_EQ(texts(other.systemLog), (std::vector<std::string>{"started in /sim, modem not open (/dev/ttyS1)",
                                                                "ended: the terminal cannot show colours"}));
    EXPECT_EQ(other.systemLog.lines[1].level, LogLevel::error);
}

TEST(SystemLog, AFaultThatRepeatsWritesAFewLinesAMinuteAndTheEndAlways) {
    SimPlatform sim;
    Program p(sim.platform);
    p.options.systemLog = true;
    for (int i = 0; i < 30; ++i) {
        emitEvent(p, plainEvent(EventName::modemOffline, "Modem failure: serial device lost"));
        emitEvent(p, plainEvent(EventName::modemBack));
    }
    EXPECT_EQ(sim.systemLog.lines.size(), SystemLogOutlet::linesPerMinute);
    sim.clock.advanceTo(p.nowMs() + 59'000);
    emitEvent(p, plainEvent(EventName::modemBack));
    EXPECT_EQ(sim.systemLog.lines.size(), SystemLogOutlet::linesPerMinute);
    sim.clock.advanceTo(p.nowMs() + 1'000);
    emitEvent(p, plainEvent(EventName::modemBack));
    ASSERT_EQ(sim.systemLog.lines.size(), SystemLogOutlet::linesPerMinute + 1);
    EXPECT_EQ(sim.systemLog.lines.back().text, "modem back on line (56 lines left out before this)");
    for (int i = 0; i < 10; ++i) emitEvent(p, plainEvent(EventName::modemBack));
    emitEvent(p, plainEvent(EventName::ended, "exit status 0"));
    EXPECT_EQ(sim.systemLog.lines.back().text, "ended: exit status 0 (6 lines left out before this)");
    EXPECT_EQ(sim.systemLog.lines.back().level, LogLevel::info);
}

TEST(SystemLog, ALogThatCannotBeReachedIsNotedOnceUntilALineGetsThrough) {
    SimPlatform sim;
    Program p(sim.platform);
    p.options.systemLog = true;
    const auto notes = [&] {
        std::size_t count = 0;
        for (std::size_t at = p.s.statusLine.find("System log: "); at != std::string::npos;
             at = p.s.statusLine.find("System log: ", at + 1))
            ++count;
        return count;
    };
    sim.systemLog.unreachable = true;
    emitEvent(p, plainEvent(EventName::modemBack));
    emitEvent(p, plainEvent(EventName::modemBack));
    EXPECT_EQ(notes(), 1u);
    EXPECT_NE(p.s.statusLine.find("    System log: cannot reach /dev/log: No such file or directory"),
              std::string::npos);
    sim.systemLog.unreachable = false;
    emitEvent(p, plainEvent(EventName::modemBack));
    sim.systemLog.unreachable = true;
    emitEvent(p, plainEvent(EventName::modemBack));
    EXPECT_EQ(notes(), 2u);
    EXPECT_EQ(sim.systemLog.lines.size(), 1u);
}

}  // namespace
}  // namespace telomira::callstest
