// The reminders file: its exact bytes, the load with its recovery, and saves
// that cannot be written.
#include <gtest/gtest.h>

#include <string>

#include "core/program.h"
#include "sim/sim_platform.h"
#include "store/reminders_file.h"
#include "ui/file_notice.h"

namespace telomira {
namespace {

// A group is three lines: the switch, the time and the message. Switch 1 is off and 2 is on.
const std::string offGroup = "1\r\n\"\"\r\n\"\"\r\n";
// A missing file is created with six switches off, empty texts and the
// pager mode on.
const std::string createdFile = offGroup + offGroup + offGroup + offGroup + offGroup + offGroup + "2\r\n";

// The blank before 9:30 and those that pad the message belong to the values, and the quotes
// preserve them.
const std::string group1 = "2\r\n\" 9:30 AM\"\r\n\"1234         \"\r\n";
const std::string group2 = "1\r\n\"12:00 PM\"\r\n\"55 5, 5       \"\r\n";
// Six groups and the closing mode line make 19 lines. The sixth group is the power-failure switch,
// whose two texts are stored like those of the others.
const std::string sampleFile = group1 + group2 +
                               "2\r\n\"11:59 PM\"\r\n\"9            \"\r\n"
                               "1\r\n\"        \"\r\n\"             \"\r\n"
                               "2\r\n\" 1:05 AM\"\r\n\"7777777777777\"\r\n"
                               "2\r\n\"kept\"\r\n\"911          \"\r\n"
                               "1\r\n";

class RemindersFile : public ::testing::Test {
protected:
    // Must come before the program, which is constructed from its platform.
    SimPlatform sim;
    Program p{sim.platform};

    // The placeholder lets a comparison fail with a readable text when no file is there.
    std::string fileContent() const { return sim.files.content(remindersFileName).value_or("<missing>"); }
};

TEST_F(RemindersFile, TextFromDefaultsAndFromChangedValues) {
    // The power-failure switch starts at 0 and is written as it stands.
    EXPECT_EQ(remindersFileText(p.s),
              offGroup + offGroup + offGroup + offGroup + offGroup + "0\r\n\"\"\r\n\"\"\r\n2\r\n");
    State& s = p.s;
    s.reminderSelected = {0, 2, 1, 2, 1, 2, 2};
    s.reminderTimes = {"", " 9:30 AM", "12:00 PM", "11:59 PM", "        ", " 1:05 AM", "kept"};
    s.reminderMessages = {
        "", "1234         ", "55 5, 5       ", "9            ", "             ", "7777777777777", "911          "};
    s.reminderHashMode = 1;
    EXPECT_EQ(remindersFileText(s), sampleFile);
}

TEST_F(RemindersFile, LoadKeepsBlanksOfTimesAndMessages) {
    sim.files.put("tl_rmndr.dat", sampleFile);
    EXPECT_FALSE(loadReminders(p.platform.files, p.s).has_value());
    EXPECT_EQ(p.s.reminderTimes[1], " 9:30 AM");
    EXPECT_EQ(p.s.reminderMessages[2], "55 5, 5       ");
    EXPECT_EQ(p.s.reminderTimes[6], "kept");
    EXPECT_EQ(p.s.powerFailEnabled(), 2);
    EXPECT_EQ(p.s.reminderHashMode, 1);
    EXPECT_EQ(remindersFileText(p.s), sampleFile);
    EXPECT_EQ(sim.files.replaceCount, 0);
}

TEST_F(RemindersFile, MissingFileIsCreatedWithEverySwitchOff) {
    EXPECT_FALSE(loadReminders(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), createdFile);
    EXPECT_EQ(sim.files.storedName(remindersFileName), "TL_RMNDR.DAT");
    EXPECT_EQ(p.s.powerFailEnabled(), 1);
    EXPECT_EQ(p.s.reminderHashMode, 2);
    EXPECT_EQ(p.screen.beepCount(), 0u);
}

struct DamagedCase {
    const char* name;
    std::string content;
    // Both the rewritten file and the text made from memory must equal this, so the two cannot
    // drift apart after a recovery.
    std::string expectedFile;
};

class RemindersDamaged : public RemindersFile, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(RemindersDamaged, FileIsCompletedFromWhatWasReadAndTheDefaults) {
    sim.files.put(remindersFileName, GetParam().content);
    EXPECT_FALSE(loadReminders(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), GetParam().expectedFile);
    EXPECT_EQ(remindersFileText(p.s), GetParam().expectedFile);
    EXPECT_EQ(sim.files.replaceCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, RemindersDamaged,
    ::testing::Values(DamagedCase{"EndsAfterTwoGroups", group1 + group2,
                                  group1 + group2 + offGroup + offGroup + offGroup + offGroup + "2\r\n"},
                      DamagedCase{"HashModeLineMissing", sampleFile.substr(0, sampleFile.size() - 3),
                                  sampleFile.substr(0, sampleFile.size() - 3) + "2\r\n"},
                      // A 0 read from the file is switched off like the unset default.
                      DamagedCase{"ZeroSwitchesBecomeOff", "0\r\n\"\"\r\n\"\"\r\n" + group2 + "0\r\n",
                                  offGroup + group2 + offGroup + offGroup + offGroup + offGroup + "2\r\n"},
                      DamagedCase{"NumberTooLargeForItsType", group1 + "2147483648\r\n",
                                  group1 + createdFile.substr(offGroup.size())},
                      DamagedCase{"Garbage", std::string("\x01\x02garbage\"\r\n\0\0", 14), createdFile},
                      DamagedCase{"UnterminatedQuoteOfAMessage", "2\r\n\" 9:30 AM\"\r\n\"1234\r\n",
                                  // The message ends with its line; the read then runs
                                  // out after the first group.
                                  "2\r\n\" 9:30 AM\"\r\n\"1234\"\r\n" + createdFile.substr(offGroup.size())}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(RemindersFile, CrOnlyAndLfOnlyLineEndsRead) {
    for (const char* lineEnd : {"\r", "\n"}) {
        std::string file = sampleFile;
        for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; ++at) file.replace(at, 2, lineEnd);
        sim.files.put(remindersFileName, file);
        Program fresh(sim.platform);
        EXPECT_FALSE(loadReminders(fresh.platform.files, fresh.s).has_value());
        EXPECT_EQ(remindersFileText(fresh.s), sampleFile);
    }
    EXPECT_EQ(sim.files.replaceCount, 0);
}

TEST_F(RemindersFile, SaveWritesTheValuesInMemory) {
    EXPECT_FALSE(loadReminders(p.platform.files, p.s).has_value());
    p.s.reminderSelected[3] = 2;
    p.s.reminderTimes[3] = " 2:00 PM";
    EXPECT_FALSE(saveReminders(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), remindersFileText(p.s));
    EXPECT_NE(fileContent().find("2\r\n\" 2:00 PM\"\r\n"), std::string::npos);
}

TEST_F(RemindersFile, WriteFailuresKeepMemoryAndDoNotLoop) {
    sim.files.failWrites = true;
    sim.files.put(remindersFileName, group1);
    const FileOutcome failedLoad =
        loadReminders(p.platform.files, p.s);  // recovery cannot write: it goes on with memory
    ASSERT_TRUE(failedLoad.has_value());
    showFileProblem(p, failedLoad);
    EXPECT_EQ(p.s.reminderSelected[1], 2);
    EXPECT_EQ(p.s.reminderSelected[2], 1);
    EXPECT_EQ(fileContent(), group1);
    EXPECT_NE(p.screen.text(25).find("Cannot write TL_RMNDR.DAT: No space left on device"), std::string::npos);

    p.s.reminderMessages[1] = "42";
    const FileOutcome failedSave = saveReminders(p.platform.files, p.s);
    ASSERT_TRUE(failedSave.has_value());
    EXPECT_EQ(failedSave->message, "Cannot write TL_RMNDR.DAT: No space left on device");
    showFileProblem(p, failedSave);
    EXPECT_EQ(p.s.reminderMessages[1], "42");
    EXPECT_EQ(fileContent(), group1);
    EXPECT_EQ(p.screen.beepCount(), 2u);
}

}  // namespace
}  // namespace telomira
