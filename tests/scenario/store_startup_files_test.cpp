// The data files through a whole start-up: a first start in an empty
// directory, and a start on a disk where nothing can be written, which must
// still reach the modem check without waiting for anything but the one
// confirmation of the phone numbers list.
#include <gtest/gtest.h>

#include <string>

#include "core/program.h"
#include "sim/sim_platform.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"

namespace telomira {
namespace {

TEST(StartupFiles, FirstStartCreatesTheThreeFiles) {
    SimPlatform sim;
    Program program(sim.platform);
    sim.keys.press(ScriptedKeys::enter());  // confirms the phone numbers form
    sim.runFor(program, 60'000);

    EXPECT_EQ(program.s.startupDone, 1);
    EXPECT_TRUE(sim.keys.empty());
    EXPECT_EQ(sim.files.content(settingsFileName), settingsFileText(State{}));
    // The form writes every name as its 18 columns.
    std::string numbers, reminders;
    for (int i = 1; i <= 5; ++i) numbers += "1\r\n\"\"\r\n\"" + std::string(18, ' ') + "\"\r\n";
    for (int k = 1; k <= 6; ++k) reminders += "1\r\n\"\"\r\n\"\"\r\n";
    EXPECT_EQ(sim.files.content(numbersFileName), numbers + "0\r\n");
    EXPECT_EQ(sim.files.content(remindersFileName), reminders + "2\r\n");
    EXPECT_FALSE(sim.serial.openedWith.empty()) << "start-up went on to the modem check";
}

TEST(StartupFiles, UnwritableDiskDoesNotHoldUpStartUp) {
    SimPlatform sim;
    sim.files.failWrites = true;
    Program program(sim.platform);
    sim.keys.press(ScriptedKeys::enter());
    sim.runFor(program, 60'000);

    EXPECT_EQ(program.s.startupDone, 1);
    EXPECT_FALSE(sim.files.exists(settingsFileName));
    EXPECT_FALSE(sim.files.exists(numbersFileName));
    EXPECT_FALSE(sim.files.exists(remindersFileName));
    EXPECT_GE(program.screen.beepCount(), 3u) << "each file's write failure was reported";
    EXPECT_EQ(program.s.privateCode, "4815093/517/384");
    EXPECT_FALSE(sim.serial.openedWith.empty());
}

}  // namespace
}  // namespace telomira
