// The settings file: its exact bytes, the load with its recovery (missing,
// short and damaged files), and saves that cannot be written.
#include <gtest/gtest.h>

#include <string>

#include "core/program.h"
#include "sim/sim_platform.h"
#include "store/settings_file.h"
#include "ui/file_notice.h"

namespace telomira {
namespace {

// The expected text of a file written from an untouched State: ten lines, each ended by CR LF,
// with texts in quotes and numbers bare. Other tests cut this string by searching for the start of
// a line, such as "1,2,2,1" or "0,0,1,2,0", so the first match of those pieces has to stay at the
// line meant.
const std::string defaultSettingsFile =
    "\"1200\",\"N\",\"8\",\"1\"\r\n"
    "\"45\",\"1\",\"5\",\"15\"\r\n"
    "1,2,2,1\r\n"
    "\"3\",3,\"7\",\"4815093/517/384\"\r\n"
    "2,1,\"TL_LOG.DAT\",1,2\r\n"
    "0,0,1,2,0\r\n"
    "2,\"COM2:\",\"X2\",\"70\",\"\"\r\n"
    "1,40,25,6,2\r\n"
    "3,30,2,11\r\n"
    "6,2,1,3\r\n";

// Every one of the 44 settings changed to a value of its own, so that the
// file shows each variable in its place.
void changeEverySetting(State& s) {
    s.baudRate = "9600", s.parity = "E", s.dataBits = "7", s.stopBits = "2";
    s.beginDialSeconds = "30", s.beginDialMinutes = "2", s.messageDelaySeconds = "12", s.hangUpSeconds = "45";
    s.sendPrivateCode = 2, s.sendCallNumber = 1, s.sendTimeOfCall = 1, s.sendPause = 2;
    s.callNumberToneCode = "9", s.pauseSeconds = 8, s.ringCountToneCode = "4", s.privateCode = "12 34";
    // The negative number shows that a sign is written and read back.
    s.logEnabled = 1, s.reservedSetting = -7, s.logFileName = "/var/log/TLLOG.MAR", s.logFileMode = 3,
    s.reminderEnabled = 1;
    s.rotationMode = 2, s.dialAllMode = 1, s.pickUpsPerCall = 4, s.pickUpMode = 3, s.cleanExitFlag = 1;
    // The comma inside the init text shows that a quoted text is not split at it.
    s.comPortNumber = 1, s.comPort = "COM1:", s.callProgressCode = "X4", s.dialSpeed = "255",
    s.customModemInit = "S11=55, &C1";
    s.markTimeTones = 2, s.maxDialCommandLength = 100000, s.pickUpWindowSeconds = 26, s.speakerLevel = 8,
    s.starAsDash = 1;
    s.retryCount = 9, s.retryIntervalSeconds = 600, s.sendRingCount = 1, s.ringCountMode = 12;
    s.callNumberMode = 7, s.terminateWithHash = 1, s.dialStartMode = 2, s.messageStartMode = 4;
}

// Written out by hand and not built from a State, so that two variables swapped in both the save
// and the load would still be noticed.
const std::string changedSettingsFile =
    "\"9600\",\"E\",\"7\",\"2\"\r\n"
    "\"30\",\"2\",\"12\",\"45\"\r\n"
    "2,1,1,2\r\n"
    "\"9\",8,\"4\",\"12 34\"\r\n"
    "1,-7,\"/var/log/TLLOG.MAR\",3,1\r\n"
    "2,1,4,3,1\r\n"
    "1,\"COM1:\",\"X4\",\"255\",\"S11=55, &C1\"\r\n"
    "2,100000,26,8,1\r\n"
    "9,600,1,12\r\n"
    "7,1,2,4\r\n";

// Gives each test its own simulated platform and a Program on it. The order of the members
// matters: p is built from sim.platform, so sim has to be constructed first and destroyed last.
class SettingsFile : public ::testing::Test {
protected:
    SimPlatform sim;
    Program p{sim.platform};

    // A missing file yields a text that no expected content equals, so a comparison fails with a
    // readable value.
    std::string fileContent() const { return sim.files.content(settingsFileName).value_or("<missing>"); }
    // A problem would show in two ways, a beep and a text with "Cannot" on row 25, and neither may
    // have happened.
    void expectNoMessage() const {
        EXPECT_EQ(p.screen.beepCount(), 0u);
        EXPECT_EQ(p.screen.text(25).find("Cannot"), std::string::npos);
    }
};

TEST_F(SettingsFile, TextFromDefaultsAndFromChangedValues) {
    EXPECT_EQ(settingsFileText(p.s), defaultSettingsFile);
    changeEverySetting(p.s);
    EXPECT_EQ(settingsFileText(p.s), changedSettingsFile);
}

TEST_F(SettingsFile, SaveReplacesTheWholeFileAndLoadReadsItBack) {
    sim.files.put(settingsFileName, "old content that is longer than nothing\r\n");
    changeEverySetting(p.s);
    EXPECT_FALSE(saveSettings(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), changedSettingsFile);

    Program fresh(sim.platform);
    EXPECT_FALSE(loadSettings(fresh.platform.files, fresh.s).has_value());
    EXPECT_EQ(settingsFileText(fresh.s), changedSettingsFile);
    EXPECT_EQ(sim.files.replaceCount, 1) << "a good file is not rewritten by the load";
}

TEST_F(SettingsFile, MissingFileIsCreatedFromTheDefaultsSilently) {
    EXPECT_FALSE(loadSettings(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), defaultSettingsFile);
    EXPECT_EQ(sim.files.storedName("tl_stngs.dat"), "TL_STNGS.dat");
    EXPECT_EQ(settingsFileText(p.s), defaultSettingsFile);
    expectNoMessage();
}

// A number is a decimal number, converted to the variable's width: "+3",
// "30.0" and " 40 " are 3, 30 and 40, and every item after them is read
// from the file, nothing is reset and the file is not rewritten.
TEST_F(SettingsFile, NumbersWithASignOrAFractionAreReadAsTheirValue) {
    std::string file = changedSettingsFile;
    file.replace(file.find("9,600,1,12"), 10, "+9,600.0,1.4, 12 ");
    file.replace(file.find("2,100000,26"), 11, "2, 100000 ,26.0");
    sim.files.put(settingsFileName, file);
    EXPECT_FALSE(loadSettings(p.platform.files, p.s).has_value());
    EXPECT_EQ(settingsFileText(p.s), changedSettingsFile);
    EXPECT_EQ(sim.files.replaceCount, 0);
}

TEST_F(SettingsFile, NameIsMatchedWithoutRegardToCase) {
    State changed;
    changeEverySetting(changed);
    sim.files.put("tl_stngs.DAT", changedSettingsFile);
    EXPECT_FALSE(loadSettings(p.platform.files, p.s).has_value());
    EXPECT_EQ(settingsFileText(p.s), changedSettingsFile);
    EXPECT_EQ(sim.files.replaceCount, 0);
}

TEST_F(SettingsFile, ShortFileKeepsItsLinesAndGetsTheDefaultsForTheRest) {
    // The first five lines of the changed file, then nothing.
    std::string firstFive = changedSettingsFile.substr(0, changedSettingsFile.find("2,1,4,3,1"));
    sim.files.put(settingsFileName, firstFive);
    EXPECT_FALSE(loadSettings(p.platform.files, p.s).has_value());
    std::string defaultsAfterFive = defaultSettingsFile.substr(defaultSettingsFile.find("0,0,1,2,0"));
    EXPECT_EQ(fileContent(), firstFive + defaultsAfterFive);
    EXPECT_EQ(p.s.logFileName, "/var/log/TLLOG.MAR");
    EXPECT_EQ(p.s.reminderEnabled, 1);
    EXPECT_EQ(p.s.pickUpMode, 2);
    expectNoMessage();
}

// One damaged file and the complete file that has to result from it. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct DamagedCase {
    const char* name;
    std::string content;
    std::string expectedFile;  // after the load
};

class SettingsDamaged : public SettingsFile, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(SettingsDamaged, LoadEndsWithACompleteFile) {
    sim.files.put(settingsFileName, GetParam().content);
    EXPECT_FALSE(loadSettings(p.platform.files, p.s).has_value());
    EXPECT_EQ(fileContent(), GetParam().expectedFile);
    EXPECT_EQ(settingsFileText(p.s), GetParam().expectedFile);
    expectNoMessage();
}

// Replaces one line (1-based) of a file.
std::string withLine(const std::string& file, int line, const std::string& replacement) {
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) start = file.find("\r\n", start) + 2;
    std::size_t end = file.find("\r\n", start);
    // The tail starts at the CR LF of the replaced line, so the replacement is given without a
    // line end.
    return file.substr(0, start) + replacement + file.substr(end);
}

std::string withLineEnds(std::string file, const std::string& lineEnd) {
    // The search goes on behind the inserted line end, whatever its length, so replaced text is
    // not searched again.
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += lineEnd.size()) {
        file.replace(at, 2, lineEnd);
    }
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, SettingsDamaged,
    ::testing::Values(DamagedCase{"EmptyFile", "", defaultSettingsFile},
                      // Line 3 is the first to hold numbers: the garbage there stops the
                      // read, and the two lines of texts before it survive.
                      DamagedCase{"BinaryGarbageWhereNumbersBelong",
                                  changedSettingsFile.substr(0, changedSettingsFile.find("2,1,1,2")) +
                                      std::string("\x00\xff\x13garbage\x01,,\r\r\n", 15),
                                  changedSettingsFile.substr(0, changedSettingsFile.find("2,1,1,2")) +
                                      defaultSettingsFile.substr(defaultSettingsFile.find("1,2,2,1"))},
                      // Line 3 holds an int: 70000 does not fit, so the read stops there
                      // and lines 1 and 2 (already read) survive.
                      DamagedCase{"NumberOutsideItsType", withLine(changedSettingsFile, 3, "70000,1,1,2"),
                                  changedSettingsFile.substr(0, changedSettingsFile.find("2,1,1,2")) +
                                      defaultSettingsFile.substr(defaultSettingsFile.find("1,2,2,1"))},
                      DamagedCase{"TextWhereANumberBelongs", withLine(defaultSettingsFile, 9, "\"three\",30,2,11"),
                                  defaultSettingsFile}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, AMissingClosingQuoteEndsTheTextWithItsLine) {
    sim.files.put(settingsFileName, withLine(changedSettingsFile, 7, "1,\"COM1:\",\"X4\",\"255\",\"S11=55, &C1"));
    EXPECT_FALSE(loadSettings(p.platform.files, p.s).has_value());
    EXPECT_EQ(p.s.customModemInit, "S11=55, &C1");
    EXPECT_EQ(settingsFileText(p.s), changedSettingsFile);
    EXPECT_EQ(sim.files.replaceCount, 0);
}

TEST_F(SettingsFile, CrOnlyAndLfOnlyLineEndsReadAsIs) {
    for (const char* lineEnd : {"\r", "\n"}) {
        Program fresh(sim.platform);
        sim.files.put(settingsFileName, withLineEnds(changedSettingsFile, lineEnd));
        EXPECT_FALSE(loadSettings(fresh.platform.files, fresh.s).has_value());
        EXPECT_EQ(settingsFileText(fresh.s), changedSettingsFile);
    }
    EXPECT_EQ(sim.files.replaceCount, 0);
}

TEST_F(SettingsFile, SaveThatCannotBeWrittenKeepsMemoryAndReportsOnRow25) {
    sim.files.put(settingsFileName, defaultSettingsFile);
    sim.files.failWrites = true;
    changeEverySetting(p.s);
    p.screen.moveCursor(10, 20);
    const FileOutcome failed = saveSettings(p.platform.files, p.s);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->message, "Cannot write TL_STNGS.dat: No space left on device");
    showFileProblem(p, failed);
    EXPECT_EQ(settingsFileText(p.s), changedSettingsFile);
    EXPECT_EQ(fileContent(), defaultSettingsFile);
    const std::string message = " Cannot write TL_STNGS.dat: No space left on device ";
    EXPECT_EQ(p.screen.text(25, 1, static_cast<int>(message.size())), message);
    EXPECT_EQ(p.screen.attributeAt(25, 2), 0x1F);
    EXPECT_EQ(p.screen.beepCount(), 1u);
    EXPECT_EQ(p.screen.cursorRow(), 10);
    EXPECT_EQ(p.screen.cursorColumn(), 20);
}

TEST_F(SettingsFile, LoadThatCannotCreateTheFileGoesOnWithMemory) {
    sim.files.put(settingsFileName, changedSettingsFile.substr(0, 20));  // line 1 and part of 2
    sim.files.failWrites = true;
    showFileProblem(p, loadSettings(p.platform.files, p.s));  // returns: no loop, no key awaited
    EXPECT_EQ(p.s.baudRate, "9600");
    EXPECT_EQ(p.s.privateCode, "4815093/517/384");
    EXPECT_NE(p.screen.text(25).find("Cannot write TL_STNGS.dat"), std::string::npos);
    EXPECT_EQ(p.screen.beepCount(), 1u);
}

TEST_F(SettingsFile, AnOversizedTextIsDamageAndTheFileIsRepaired) {
    // A custom init text far larger than the read cap: the text is a read
    // failure, so the file is rewritten from memory and reads back whole,
    // instead of carrying the damage into every later save.
    State big;
    big.baudRate = "9600";
    big.customModemInit = std::string(70 * 1024, 'A');
    sim.files.put(settingsFileName, settingsFileText(big));
    EXPECT_FALSE(loadSettings(p.platform.files, p.s).has_value());
    EXPECT_EQ(sim.files.replaceCount, 1);
    EXPECT_EQ(p.s.baudRate, "9600") << "items before the damage are kept";
    EXPECT_EQ(p.s.customModemInit, "");
    State expected;
    expected.baudRate = "9600";
    EXPECT_EQ(sim.files.content(settingsFileName), settingsFileText(expected));
    EXPECT_EQ(p.screen.text(25).find("Cannot"), std::string::npos);
}

}  // namespace
}  // namespace telomira
