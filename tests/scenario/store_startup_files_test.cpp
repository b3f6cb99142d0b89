// The data files through a whole start-up: a first start in an empty
// directory, a start on a disk where nothing can be written, which must
// still reach the modem check without waiting for anything but the one
// confirmation of the phone numbers list, a start on a file that exists but
// cannot be read, the numbers file under two spellings, and a start in a
// directory that another program holds.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/station.h"
#include "core/program.h"
#include "platform/platform_error.h"
#include "sim/hayes_modem.h"
#include "sim/sim_platform.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"

namespace telomira {
namespace {

TEST(StartupFiles, FirstStartCreatesTheThreeFiles) {
    SimPlatform sim;
    Station station(sim.platform);
    Program& program = station.program;
    sim.keys.press(ScriptedKeys::enter());  // confirms the phone numbers form
    sim.runFor(station, 60'000);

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
    Station station(sim.platform);
    Program& program = station.program;
    sim.keys.press(ScriptedKeys::enter());
    sim.runFor(station, 60'000);

    EXPECT_EQ(program.s.startupDone, 1);
    EXPECT_FALSE(sim.files.exists(settingsFileName));
    EXPECT_FALSE(sim.files.exists(numbersFileName));
    EXPECT_FALSE(sim.files.exists(remindersFileName));
    EXPECT_GE(program.screen.beepCount(), 3u) << "each file's write failure was reported";
    EXPECT_EQ(program.s.privateCode, "4815093/517/384");
    EXPECT_FALSE(sim.serial.openedWith.empty());
}

// The files of a configured installation: a private code, one selected
// number, the power-failure message on, and no clean exit recorded.
State installedFiles(SimPlatform& sim) {
    State files;
    files.privateCode = "999";
    files.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    files.phoneNumbers[1] = {"111", "Pager 1"};
    files.powerFailEnabled() = 2;
    files.reminderMessages[6] = "911";
    sim.files.put(settingsFileName, settingsFileText(files));
    sim.files.put(numbersFileName, numbersFileText(files));
    sim.files.put(remindersFileName, remindersFileText(files));
    return files;
}

struct UnreadableCase {
    const char* file;
    int errorNumber;
    const char* reason;
};

class UnreadableAtStartUp : public ::testing::TestWithParam<UnreadableCase> {};

// A file that exists but cannot be read is not damaged: it is named on the
// screen with the reason, the program runs on the defaults for it, and no
// save of this run (not even the one of F10) writes over it.
TEST_P(UnreadableAtStartUp, ReportedAndNeverWrittenOver) {
    const UnreadableCase& c = GetParam();
    SimPlatform sim;
    HayesModem modem;
    modem.attachTo(sim.serial);
    const State files = installedFiles(sim);
    const std::string before = sim.files.content(c.file).value();
    sim.files.failReadsOf(c.file, c.errorNumber);
    Station station(sim.platform);
    Program& program = station.program;
    const std::int64_t start = sim.clock.monotonicMs();
    // The log file menu saves the settings when it is left; then F10.
    sim.keys.at(start + 30'000, ScriptedKeys::functionKey(3));
    sim.keys.at(start + 31'000, ScriptedKeys::escape());
    sim.keys.at(start + 40'000, ScriptedKeys::functionKey(10));
    EXPECT_EQ(sim.runFor(station, 60'000), 0);

    EXPECT_EQ(sim.files.content(c.file), before);
    const std::string message = std::string("Cannot read ") + c.file + ": " + c.reason + "; using the defaults";
    EXPECT_NE(program.s.statusLine.find(message), std::string::npos) << program.s.statusLine;
    const State defaults;
    const bool numbers = std::string(c.file) == numbersFileName;
    EXPECT_EQ(program.s.phoneNumbers[1][0], numbers ? defaults.phoneNumbers[1][0] : files.phoneNumbers[1][0]);
    const bool settings = std::string(c.file) == settingsFileName;
    EXPECT_EQ(program.s.privateCode, settings ? defaults.privateCode : files.privateCode);
    if (settings) {
        EXPECT_NE(program.s.statusLine.find("Cannot write TL_STNGS.dat: it could not be read at start-up"),
                  std::string::npos)
            << "the save of the log file menu says why it wrote nothing";
    }
    // Without the settings it is unknown how the last run ended: taken as
    // a power failure, the message is paged. No page otherwise: without the
    // reminders the message is off, and without the numbers nobody is
    // selected.
    std::vector<std::string> dials;
    for (const auto& line : modem.receivedLines())
        if (line.text.starts_with("ATDT")) dials.push_back(line.text);
    if (settings) {
        ASSERT_EQ(dials.size(), 1u);
        EXPECT_TRUE(dials[0].starts_with("ATDT111@911")) << dials[0];
    } else {
        EXPECT_EQ(dials, std::vector<std::string>{});
    }
    EXPECT_FALSE(sim.serial.openedWith.empty()) << "start-up went on without the phone numbers editor";
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableAtStartUp,
                         ::testing::Values(UnreadableCase{settingsFileName, EACCES, "Permission denied"},
                                           UnreadableCase{numbersFileName, EIO, "Input/output error"},
                                           UnreadableCase{remindersFileName, EACCES, "Permission denied"}),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                             std::string name = info.param.file;
                             return name.substr(3, 5);
                         });

// With "TL_Nmbrs.dat" and "TL_NMBRS.DAT" side by side, the load and the
// save of the phone numbers use the same one, so a confirmed edit is what
// the next start reads.
TEST(StartupFiles, TheNumbersFileIsReadAndWrittenUnderOneSpelling) {
    SimPlatform sim;
    State stale, edited;
    stale.phoneNumbers[1] = {"111", "Stale"};
    edited.phoneNumbers[1] = {"222", "Edited"};
    sim.files.put(settingsFileName, settingsFileText(State{}));
    sim.files.putSpelling("TL_Nmbrs.dat", numbersFileText(stale));
    sim.files.putSpelling("TL_NMBRS.DAT", numbersFileText(edited));
    Program first(sim.platform);
    ASSERT_EQ(readPhoneNumbers(first.platform.files, first.s).found, FileFound::complete);
    EXPECT_EQ(first.s.phoneNumbers[1][0], "222");
    first.s.phoneNumbers[1][0] = "333";
    EXPECT_FALSE(savePhoneNumbers(first.platform.files, first.s).has_value());
    Program next(sim.platform);
    ASSERT_EQ(readPhoneNumbers(next.platform.files, next.s).found, FileFound::complete);
    EXPECT_EQ(next.s.phoneNumbers[1][0], "333");
    EXPECT_EQ(sim.files.content("TL_Nmbrs.dat"), numbersFileText(stale)) << "the other spelling is left alone";
}

// A second program in the same directory is refused before it has read or
// written any file, and leaves the first one's files as they are.
TEST(StartupFiles, ADirectoryHeldByAnotherProgramIsLeftAlone) {
    SimPlatform sim;
    installedFiles(sim);
    sim.files.lockedByAnother = true;
    Station station(sim.platform);
    EXPECT_THROW(sim.runFor(station, 60'000), DirectoryInUse);
    EXPECT_EQ(sim.files.readCount, 0);
    EXPECT_EQ(sim.files.replaceCount, 0);
    EXPECT_TRUE(sim.serial.openedWith.empty());
    sim.files.lockedByAnother = false;
    Station alone(sim.platform);
    EXPECT_FALSE(sim.runFor(alone, 60'000).has_value());
    EXPECT_TRUE(sim.files.locked);
}

}  // namespace
}  // namespace telomira
