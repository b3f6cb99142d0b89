// The phone numbers file: its exact bytes, the load (any spelling of the
// name), the editor that a file which cannot be read completely brings up,
// and saves that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/station.h"
#include "app/startup.h"
#include "core/program.h"
#include "sim/sim_platform.h"
#include "store/numbers_file.h"
#include "ui/file_notice.h"

namespace telomira {
namespace {

// Stored names are padded with blanks to 18 characters, so an unused entry that has been through
// the editor carries 18 blanks and not an empty text.
const std::string blankName(18, ' ');
// An entry takes three lines: its flag, its number and its name. Flag 2 means selected, 1 not
// selected.
const std::string emptyEntry = "1\r\n\"\"\r\n\"" + blankName + "\"\r\n";

// clang-format off
const std::string sampleFile =
    "2\r\n\"5551234\"\r\n\"Alice             \"\r\n"
    "1\r\n\"\"\r\n\"" + blankName + "\"\r\n"
    "2\r\n\"*55,9,0123@\"\r\n\"Pager service     \"\r\n" +
    emptyEntry +
    "1\r\n\"0800\"\r\n\"Bob, night        \"\r\n"
    "2\r\n";
// clang-format on

class NumbersFile : public ::testing::Test {
protected:
    SimPlatform sim;
    Station station{sim.platform};
    Program& p = station.program;

    std::string fileContent() const { return sim.files.content(numbersFileName).value_or("<missing>"); }
    // The title stays on the screen after the load returns, so this can be asked afterwards.
    bool editorShown() const { return p.screen.text(6).find("Phone Number Set Up") != std::string::npos; }
};

TEST_F(NumbersFile, TextFromDefaultsAndFromAList) {
    EXPECT_EQ(numbersFileText(p.s),
              "1\r\n\"\"\r\n\"\"\r\n1\r\n\"\"\r\n\"\"\r\n1\r\n\"\"\r\n\"\"\r\n"
              "1\r\n\"\"\r\n\"\"\r\n1\r\n\"\"\r\n\"\"\r\n0\r\n");
    State& s = p.s;
    s.numberSelected = {2, 2, 1, 2, 1, 1, 0};
    s.phoneNumbers[1] = {"5551234", "Alice             "};
    s.phoneNumbers[2] = {"", blankName};
    s.phoneNumbers[3] = {"*55,9,0123@", "Pager service     "};
    s.phoneNumbers[4] = {"", blankName};
    s.phoneNumbers[5] = {"0800", "Bob, night        "};
    EXPECT_EQ(numbersFileText(s), sampleFile);
}

TEST_F(NumbersFile, LoadFindsTheFileUnderAnySpellingOfItsName) {
    for (const char* stored : {"TL_NMBRS.DAT", "tl_nmbrs.dat", "TL_Nmbrs.dat"}) {
        SCOPED_TRACE(stored);
        sim.files.remove(numbersFileName);
        sim.files.put(stored, sampleFile);
        Station freshStation(sim.platform);
        Program& fresh = freshStation.program;
        loadPhoneNumbers(freshStation);  // no keys are scripted: the editor must not open
        EXPECT_EQ(numbersFileText(fresh.s), sampleFile);
        EXPECT_EQ(fresh.s.phoneNumbers[5][1], "Bob, night        ");
    }
    EXPECT_EQ(sim.files.replaceCount, 0);
}

TEST_F(NumbersFile, CountLineIsTakenAsStoredEvenWhenItDisagrees) {
    std::string file = sampleFile.substr(0, sampleFile.size() - 3) + "0\r\n";
    sim.files.put(numbersFileName, file);
    loadPhoneNumbers(station);
    EXPECT_EQ(p.s.numberSelected[0], 0);
    EXPECT_EQ(p.s.numberSelected[1], 2);
    EXPECT_EQ(p.s.numberSelected[3], 2);
}

TEST_F(NumbersFile, WriteReplacesTheFileUnderItsOwnName) {
    sim.files.put("tl_nmbrs.dat", "old");
    p.s.phoneNumbers[1] = {"123", "Carol"};
    EXPECT_FALSE(savePhoneNumbers(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), numbersFileText(p.s));
    EXPECT_EQ(sim.files.storedName(numbersFileName), "tl_nmbrs.dat") << "an existing file keeps its spelling";
    sim.files.remove(numbersFileName);
    EXPECT_FALSE(savePhoneNumbers(p.platform.files, p.s).has_value());
    EXPECT_EQ(sim.files.storedName(numbersFileName), "TL_NMBRS.DAT");
}

struct UnreadableCase {
    const char* name;
    std::string content;
};

class NumbersUnreadable : public NumbersFile, public ::testing::WithParamInterface<UnreadableCase> {};

// The editor opens with what was read before the failure; ENTER writes the
// list from the screen, and the file then reads back.
TEST_P(NumbersUnreadable, EditorRunsAndTheFileIsReadAgain) {
    if (GetParam().content != "<missing>") sim.files.put(numbersFileName, GetParam().content);
    sim.keys.press(ScriptedKeys::enter());
    loadPhoneNumbers(station);
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(sim.keys.empty());
    ASSERT_TRUE(sim.files.exists(numbersFileName));
    const std::string file = fileContent();
    EXPECT_EQ(file, numbersFileText(p.s));
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 16);
}

// Cutting three characters from the end removes the count line, and substr(3) removes the first
// flag line so that another can take its place. The garbage needs its explicit length because it
// contains a NUL byte.
INSTANTIATE_TEST_SUITE_P(
    Recovery, NumbersUnreadable,
    ::testing::Values(UnreadableCase{"Missing", "<missing>"},
                      UnreadableCase{"FifteenLines", sampleFile.substr(0, sampleFile.size() - 3)},
                      UnreadableCase{"FlagOutOfRange", "70000\r\n" + sampleFile.substr(3)},
                      UnreadableCase{"TextWhereTheFlagBelongs", "\"2\"\r\n" + sampleFile.substr(3)},
                      UnreadableCase{"Garbage", std::string("\x7f\x00\xfe,,\r\n\r\r\n\n", 10)},
                      UnreadableCase{"Empty", ""}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

TEST_F(NumbersFile, ItemsReadBeforeTheFailureReachTheEditorAndTheFile) {
    sim.files.put(numbersFileName, sampleFile.substr(0, sampleFile.size() - 3));  // count line missing
    sim.keys.press(ScriptedKeys::enter());
    loadPhoneNumbers(station);
    EXPECT_EQ(fileContent(), sampleFile) << "the editor's save recounts the two selected entries";
}

TEST_F(NumbersFile, CrOnlyAndLfOnlyLineEndsRead) {
    for (const char* lineEnd : {"\r", "\n"}) {
        std::string file = sampleFile;
        for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; ++at) file.replace(at, 2, lineEnd);
        sim.files.put(numbersFileName, file);
        Station freshStation(sim.platform);
        Program& fresh = freshStation.program;
        loadPhoneNumbers(freshStation);
        EXPECT_EQ(numbersFileText(fresh.s), sampleFile);
    }
}

TEST_F(NumbersFile, CancelledEditorComesBackUntilTheListIsConfirmed) {
    sim.keys.press(ScriptedKeys::escape());
    sim.keys.press(ScriptedKeys::escape());
    sim.keys.press(ScriptedKeys::enter());
    loadPhoneNumbers(station);
    EXPECT_TRUE(sim.keys.empty());
    EXPECT_EQ(sim.files.replaceCount, 1);
}

TEST_F(NumbersFile, ConfirmedListThatCannotBeWrittenIsUsedFromMemory) {
    sim.files.failWrites = true;
    p.s.phoneNumbers[2][0] = "5550000";
    sim.keys.press(ScriptedKeys::enter());
    loadPhoneNumbers(station);  // returns after one round: no loop
    EXPECT_FALSE(sim.files.exists(numbersFileName));
    EXPECT_EQ(p.s.phoneNumbers[2][0], "5550000");
    EXPECT_NE(p.screen.text(25).find("Cannot write TL_NMBRS.DAT: No space left on device"), std::string::npos);
    EXPECT_EQ(p.screen.attributeAt(25, 2), 0x1F);
}

TEST_F(NumbersFile, FailedWriteKeepsTheListAndTheOldFile) {
    sim.files.put(numbersFileName, sampleFile);
    sim.files.failWrites = true;
    p.s.phoneNumbers[1][0] = "999";
    const unsigned beeps = p.screen.beepCount();
    const FileOutcome failed = savePhoneNumbers(p.platform.files, p.s);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->message, "Cannot write TL_NMBRS.DAT: No space left on device");
    showFileProblem(p, failed);
    EXPECT_EQ(p.s.phoneNumbers[1][0], "999");
    EXPECT_EQ(fileContent(), sampleFile);
    EXPECT_EQ(p.screen.beepCount(), beeps + 1);
    sim.files.failWrites = false;
    EXPECT_FALSE(savePhoneNumbers(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), numbersFileText(p.s));
}

}  // namespace
}  // namespace telomira
