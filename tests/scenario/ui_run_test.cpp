// The screens and traps of this area in a whole run: start-up with and
// without the title screen, F10 from the main screen and from inside a
// set-up form, and a signal, with the files each leaves.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include "app/station.h"
#include "core/program.h"
#include "sim/hayes_modem.h"
#include "sim/sim_platform.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"

namespace telomira {
namespace {

class WholeRun : public ::testing::Test {
protected:
    explicit WholeRun(const std::string& commandLine = "FAST") : sim(commandLine) {
        modem.attachTo(sim.serial);
        State files;
        files.numberSelected = {1, 2, 1, 1, 1, 1, 0};
        files.phoneNumbers[1] = {"111", "Pager 1"};
        sim.files.put(settingsFileName, settingsFileText(files));
        sim.files.put(numbersFileName, numbersFileText(files));
        sim.files.put(remindersFileName, remindersFileText(files));
        startMs = sim.clock.monotonicMs();
    }

    void keyAt(std::int64_t afterMs, const KeyEvent& key) { sim.keys.at(startMs + afterMs, key); }
    std::optional<int> runFor(std::int64_t ms) { return sim.run(station, startMs + ms); }
    std::string row(int r, int column, int width) const { return program.screen.text(r, column, width); }

    SimPlatform sim;
    HayesModem modem;
    Station station{sim.platform};
    Program& program = station.program;
    std::int64_t startMs = 0;
};

TEST_F(WholeRun, F10OnTheMainScreenEndsWithTheCleanExitSaved) {
    sim.waiter.at(startMs + 9000, [this] {
        EXPECT_EQ(row(1, 73, 8), "F10-Quit") << "the main screen is up";
        EXPECT_EQ(program.s.cleanExitFlag, 0);
    });
    keyAt(10000, ScriptedKeys::functionKey(10));
    EXPECT_EQ(runFor(60000), 0);
    EXPECT_EQ(program.s.cleanExitFlag, 1);
    EXPECT_EQ(sim.files.content(settingsFileName), settingsFileText(program.s));
    EXPECT_EQ(row(14, 22, 29), "Thank You for using Telomira!");
    EXPECT_FALSE(sim.serial.isOpen());
}

// SIGTERM, SIGHUP and SIGINT end the run at the next step, with the shell's
// status for the signal, the port closed and no clean-exit mark: the
// settings file stays as the run found it, and no farewell is drawn.
TEST_F(WholeRun, ASignalEndsTheRunWithoutTheCleanExitMark) {
    const std::string settingsBefore = sim.files.content(settingsFileName).value();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        Station runStation(sim.platform);
        Program& run = runStation.program;
        const std::int64_t start = sim.clock.monotonicMs();
        sim.waiter.at(start + 10000, [&] {
            EXPECT_EQ(run.screen.text(1, 73, 8), "F10-Quit") << "the main screen is up";
            sim.waiter.stop = signal;
        });
        EXPECT_EQ(sim.run(runStation, start + 60000), 128 + signal);
        sim.waiter.stop = 0;
        EXPECT_EQ(sim.clock.monotonicMs(), start + 10000) << "the signal is acted on at the next step";
        EXPECT_EQ(run.s.cleanExitFlag, 0);
        EXPECT_EQ(sim.files.content(settingsFileName), settingsBefore);
        EXPECT_NE(run.screen.text(14, 22, 29), "Thank You for using Telomira!");
        EXPECT_FALSE(sim.serial.isOpen());
    }
}

TEST_F(WholeRun, F10InsideAFormLosesTheFormsEdits) {
    keyAt(10000, ScriptedKeys::functionKey(2));
    keyAt(10100, ScriptedKeys::functionKey(4));  // the dial timing form, cursor on the minutes
    keyAt(10200, KeyEvent{"9"});
    sim.waiter.at(startMs + 10300, [this] { EXPECT_EQ(row(7, 30, 1), "9"); });
    keyAt(10400, ScriptedKeys::functionKey(10));
    EXPECT_EQ(runFor(60000), 0);
    EXPECT_EQ(program.s.beginDialMinutes, "1");
    EXPECT_EQ(sim.files.content(settingsFileName), settingsFileText(program.s));
}

class RunWithTitle : public WholeRun {
protected:
    RunWithTitle() : WholeRun("") {}
};

TEST_F(RunWithTitle, StartUpShowsTheTitleScreenWithoutFast) {
    sim.waiter.at(startMs + 2800, [this] { EXPECT_EQ(row(13, 35, 13), "Version:1.09s"); });
    std::optional<int> status = runFor(20000);
    EXPECT_FALSE(status.has_value());
    EXPECT_EQ(row(1, 2, 8), "F1-About") << "start-up went on to the main screen";
}

TEST_F(WholeRun, StartUpWithFastSkipsTheTitleScreen) {
    bool titleSeen = false;
    for (std::int64_t t = 0; t < 4000; t += 100)
        sim.waiter.at(startMs + t, [&] { titleSeen = titleSeen || row(13, 35, 8) == "Version:"; });
    EXPECT_FALSE(runFor(20000).has_value());
    EXPECT_FALSE(titleSeen);
    EXPECT_EQ(row(1, 2, 8), "F1-About");
}

}  // namespace
}  // namespace telomira
