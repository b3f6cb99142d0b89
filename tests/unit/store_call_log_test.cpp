// The call log: the names it is written to, the bytes of its lines, the
// no-file-while-off rule, and how failed writes keep the file made of whole
// lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/log_backlog.h"
#include "core/name_tables.h"
#include "core/program.h"
#include "core/text_values.h"
#include "sim/sim_platform.h"
#include "store/call_log.h"

namespace telomira {
namespace {

class CallLog : public ::testing::Test {
protected:
    SimPlatform sim;
    Program p{sim.platform};
    telomira::CallLog callLog{.s = p.s, .files = sim.platform.files, .clock = sim.platform.clock, .backlog = {}};

    std::string logContent() const { return sim.files.content(p.s.logFileName).value_or("<missing>"); }
};

TEST(LogModeName, NamesByMode) {
    EXPECT_EQ(logModeNameFor(1), "Append");
    EXPECT_EQ(logModeNameFor(2), "Daily");
    EXPECT_EQ(logModeNameFor(3), "Monthly");
    for (long other : {0L, 4L, -1L}) EXPECT_EQ(logModeNameFor(other), "") << other;
}

struct NameCase {
    long mode;
    int month, day;
    const char* path;
    const char* expected;
};

TEST_F(CallLog, DerivedNamesByModeDateAndPath) {
    const std::vector<NameCase> cases{
        {1, 12, 20, "", "TL_LOG.DAT"},
        {2, 12, 20, "", "TLLOG-20.DEC"},
        {2, 3, 5, "", "TLLOG-05.MAR"},
        {2, 1, 31, "", "TLLOG-31.JAN"},
        {3, 1, 9, "", "TLLOG.JAN"},
        {3, 6, 15, "", "TLLOG.JUN"},
        {3, 12, 1, "", "TLLOG.DEC"},
        {2, 2, 28, "C:\\LOGS\\", "C:\\LOGS\\TLLOG-28.FEB"},
        {3, 7, 4, "C:\\LOGS", "C:\\LOGSTLLOG.JUL"},
        {1, 8, 8, "/var/log/", "/var/log/TL_LOG.DAT"},
        {9, 8, 8, "", "TL_LOG.DAT"},  // an unknown mode keeps the permanent file
    };
    for (const NameCase& c : cases) {
        sim.clock.setLocalTime(2027, c.month, c.day, 10, 0);
        p.s.logFileMode = c.mode;
        p.s.logPath = c.path;
        deriveLogFileName(p.s, p.platform.clock);
        EXPECT_EQ(p.s.logFileName, c.expected) << "mode " << c.mode << " on " << p.dateText();
    }
}

TEST_F(CallLog, TheNameStaysWhenTheDateChanges) {
    sim.clock.setLocalTime(2027, 3, 5, 23, 59);
    p.s.logFileMode = 2;
    deriveLogFileName(p.s, p.platform.clock);
    sim.clock.setLocalTime(2027, 3, 6, 0, 1);
    appendToLog(callLog, "line", true);
    EXPECT_EQ(sim.files.content("TLLOG-05.MAR"), "line\r\n");
}

TEST_F(CallLog, ACallLineInTwoWrites) {
    const std::string prefix = p.dateText() + "\t" + printForm(12) + "\t14:00\t" + printForm(4) + "\t";
    appendToLog(callLog, prefix, false);
    EXPECT_EQ(logContent(), "12-20-2026\t 12 \t14:00\t 4 \t");
    appendToLog(callLog, "Call Sent Successfully   ", true);
    EXPECT_EQ(logContent(), "12-20-2026\t 12 \t14:00\t 4 \tCall Sent Successfully   \r\n");
    EXPECT_EQ(sim.files.storedName("tl_log.dat"), "TL_LOG.DAT");
}

TEST_F(CallLog, NothingIsWrittenAndNoFileCreatedWhileTheLogIsOff) {
    for (Long off : {1, 0, 3}) {
        p.s.logEnabled = off;
        appendToLog(callLog, "12-20-2026\t 1 \t14:00\t 2 \t", false);
        appendToLog(callLog, "Call Sent Successfully   ", true);
    }
    EXPECT_FALSE(sim.files.exists(p.s.logFileName));
}

// One append as the program makes it, with the disk state and the log
// switch at the moment of the write.
struct Write {
    std::string text;
    bool endOfLine;
    bool diskFails = false;
    bool logOn = true;
};

struct SequenceCase {
    const char* name;
    std::vector<Write> writes;
    std::string expected;
    int notices;
};

class LogSequence : public CallLog, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(LogSequence, FileHoldsWholeLines) {
    for (const Write& w : GetParam().writes) {
        sim.files.failWrites = w.diskFails;
        p.s.logEnabled = w.logOn ? 2 : 1;
        appendToLog(callLog, w.text, w.endOfLine);
    }
    EXPECT_EQ(logContent(), GetParam().expected);
    int notices = 0;
    for (std::size_t at = 0;
         (at = p.s.statusLine.find("Cannot write TL_LOG.DAT: No space left on device", at)) != std::string::npos;
         ++at) {
        ++notices;
    }
    EXPECT_EQ(notices, GetParam().notices);
}

const bool fails = true;
const bool off = false;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Failures, LogSequence,
    ::testing::Values(
        // A write dropped while the log is off is lost, and the file keeps
        // whole lines.
        SequenceCase{"SwitchedOffBetweenPrefixAndResultTheLineIsEndedBeforeTheNext",
                     {{"P1\t", false}, {"R1", true, false, off}, {"P2\t", false}, {"R2", true}},
                     "P1\t\r\nP2\tR2\r\n", 0},
        SequenceCase{"PrefixDroppedWhileOffDropsItsResult",
                     {{"P1\t", false, false, off}, {"R1", true}, {"P2\t", false}, {"R2", true}}, "P2\tR2\r\n", 0},
        SequenceCase{"RetryWhileOffEndsTheOldLineAndDropsTheNew",
                     {{"P1\t", false}, {"Busy\r\nP1b\t", false, false, off}, {"Done", true}, {"P2\t", false},
                      {"R2", true}},
                     "P1\t\r\nP2\tR2\r\n", 0},
        // A write that fails waits, and goes first once the file can be
        // written again.
        SequenceCase{"FailedPrefixWaitsForItsResult",
                     {{"P1\t", false, fails}, {"R1", true}, {"P2\t", false}, {"R2", true}},
                     "P1\tR1\r\nP2\tR2\r\n", 1},
        SequenceCase{"FailedResultWaitsAndEndsItsLine",
                     {{"P1\t", false}, {"R1", true, fails}, {"P2\t", false}, {"R2", true}},
                     "P1\tR1\r\nP2\tR2\r\n", 1},
        SequenceCase{"FailedCompleteLineWaits",
                     {{"A\tPick Up Call Detected", true, fails}, {"P2\t", false}, {"R2", true}},
                     "A\tPick Up Call Detected\r\nP2\tR2\r\n", 1},
        // A retry closes one line and opens the next in one write.
        SequenceCase{"RetryWrittenInOne",
                     {{"P1\t", false}, {"Phone is Busy: Will Retry\r\nP1b\t", false}, {"Done", true}},
                     "P1\tPhone is Busy: Will Retry\r\nP1b\tDone\r\n", 0},
        SequenceCase{"FailedRetryWaits",
                     {{"P1\t", false}, {"Busy\r\nP1b\t", false, fails}, {"Done", true}, {"P2\t", false}, {"R2", true}},
                     "P1\tBusy\r\nP1b\tDone\r\nP2\tR2\r\n", 1},
        SequenceCase{"RetryAfterAFailedPrefixKeepsBothLines",
                     {{"P1\t", false, fails}, {"Busy\r\nP1b\t", false}, {"Done", true}},
                     "P1\tBusy\r\nP1b\tDone\r\n", 1},
        // The waiting prefix gets no result: its line is ended before the next.
        SequenceCase{"FailedPrefixWhoseResultCameWhileOff",
                     {{"P1\t", false, fails}, {"R1", true, false, off}, {"P2\t", false}, {"R2", true}},
                     "P1\t\r\nP2\tR2\r\n", 1},
        SequenceCase{"DiskFullForSeveralWrites",
                     {{"P1\t", false},
                      {"R1", true, fails},
                      {"P2\t", false, fails},
                      {"R2", true, fails},
                      {"P3\t", false},
                      {"R3", true}},
                     "P1\tR1\r\nP2\tR2\r\nP3\tR3\r\n", 2},  // once for R1's record, once for P2's
        SequenceCase{"FailuresThenSuccessesKeepTheOrder",
                     {{"P1\t", false}, {"R1", true, fails}, {"P2\t", false, fails}, {"R2", true}, {"P3\t", false},
                      {"R3", true}},
                     "P1\tR1\r\nP2\tR2\r\nP3\tR3\r\n", 2}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(CallLog, ALogInAMissingDirectoryWaitsWithANotice) {
    // MemoryFiles has no directories; failWrites stands for any open or
    // write failure. The program goes on, and the records that waited are
    // written, in order, as soon as the file can be written.
    p.s.logFileName = "/no/such/dir/TL_LOG.DAT";
    sim.files.failWrites = true;
    appendToLog(callLog, "P1\t", false);
    appendToLog(callLog, "R1", true);
    EXPECT_FALSE(sim.files.exists(p.s.logFileName));
    // Said once for the record its prefix and result belong to, broken
    // between words into the rows of the panel.
    EXPECT_EQ(p.s.statusLine, "    Cannot write /no/such/dir/TL_LOG.DAT: No space left on device (1 record" +
                                  p.s.lineBreak + "    waits)" + p.s.lineBreak);
    const std::size_t notices = p.s.statusLine.size();
    writeWaitingLogRecords(callLog);  // still failing: no new notice
    EXPECT_EQ(p.s.statusLine.size(), notices);
    sim.files.failWrites = false;
    writeWaitingLogRecords(callLog);
    EXPECT_EQ(logContent(), "P1\tR1\r\n");
    EXPECT_NE(p.s.statusLine.find("Call log written again: 1 record that waited"), std::string::npos);
    appendToLog(callLog, "P2\tR2", true);
    EXPECT_EQ(logContent(), "P1\tR1\r\nP2\tR2\r\n");
}

// The records wait in memory for their own file across a restart (a fresh
// state) and a change of the file's name (a new day's log).
TEST_F(CallLog, WaitingRecordsKeepTheirFileAcrossARestart) {
    p.s.logFileName = "TLLOG-20.DEC";
    sim.files.failWrites = true;
    appendToLog(callLog, "P1\t", false);
    resetToDefaults(p.s);
    p.s.logFileName = "TLLOG-21.DEC";
    appendToLog(callLog, "P2\tR2", true);
    sim.files.failWrites = false;
    appendToLog(callLog, "P3\tR3", true);
    EXPECT_EQ(sim.files.content("TLLOG-20.DEC"), "P1\t");
    EXPECT_EQ(sim.files.content("TLLOG-21.DEC"), "P2\tR2\r\nP3\tR3\r\n");
    EXPECT_NE(p.s.statusLine.find("Call log written again: 2 records that waited"), std::string::npos);
}

// At most mostWaitingLogRecords records wait: what comes beyond is lost,
// noted once, and the log still gets whole lines only.
TEST_F(CallLog, BeyondTheWaitingRoomRecordsAreLostWithANotice) {
    sim.files.failWrites = true;
    for (std::size_t i = 1; i <= mostWaitingLogRecords + 2; ++i) {
        appendToLog(callLog, "P" + std::to_string(i) + "\t", false);
        appendToLog(callLog, "R", true);
    }
    const std::string lost = "Call log: 1000 records wait to be written; later ones are lost";
    EXPECT_NE(p.s.statusLine.find(lost), std::string::npos);
    EXPECT_EQ(p.s.statusLine.find("later ones are lost"), p.s.statusLine.rfind("later ones are lost"));
    sim.files.failWrites = false;
    appendToLog(callLog, "Q\t", false);
    appendToLog(callLog, "R", true);
    const std::string content = logContent();
    EXPECT_TRUE(content.starts_with("P1\tR\r\nP2\tR\r\n")) << content.substr(0, 40);
    EXPECT_TRUE(content.ends_with("P1000\tR\r\nQ\tR\r\n")) << content.substr(content.size() - 40);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), static_cast<long>(mostWaitingLogRecords + 1));
}

}  // namespace
}  // namespace telomira

namespace telomira {
namespace {

// A record of its own (the off-line report, a detected pick-up call) that
// comes while a call's line waits for its result closes that line instead
// of sharing it: every line keeps its five fields.
TEST_F(CallLog, ARecordClosesTheLineOfItsOwnCall) {
    sim.clock.setLocalTime(2026, 12, 20, 14, 5);
    const std::string prefix = callLogPrefix(callLog, 3, "14:05", printForm(2));
    appendLogRecord(callLog, prefix, "Pick Up Call Detected");
    appendToLog(callLog, prefix, false);
    appendLogRecord(callLog, prefix, "Modem off Line ??? - Reinitializing");
    EXPECT_EQ(logContent(),
              "12-20-2026\t 3 \t14:05\t 2 \tPick Up Call Detected\r\n"
              "12-20-2026\t 3 \t14:05\t 2 \tModem off Line ??? - Reinitializing\r\n");
}

}  // namespace
}  // namespace telomira

namespace telomira {
namespace {

// The log was switched off while call 3 waited for its result, and that
// result was never written; call 4's off-line report after the log came
// back is a record of call 4, not the result of call 3.
TEST_F(CallLog, ARecordAfterTheLogCameBackCarriesItsOwnFields) {
    sim.clock.setLocalTime(2026, 12, 20, 14, 5);
    appendToLog(callLog, callLogPrefix(callLog, 3, "14:05", printForm(4)), false);
    p.s.logEnabled = 1;
    appendToLog(callLog, "Call Sent Successfully   ", true);
    p.s.logEnabled = 2;
    appendLogRecord(callLog, callLogPrefix(callLog, 4, "14:09", printForm(2)), "Modem off Line ??? - Reinitializing");
    EXPECT_EQ(logContent(),
              "12-20-2026\t 3 \t14:05\t 4 \t\r\n"
              "12-20-2026\t 4 \t14:09\t 2 \tModem off Line ??? - Reinitializing\r\n");
}

struct EarlierRunCase {
    const char* name;
    std::string leftBehind;
    std::string firstWrite;
    std::string expected;
};

class LogLeftByAnEarlierRun : public CallLog, public ::testing::WithParamInterface<EarlierRunCase> {};

// A run that ended (F10, a signal, a power cut) while a call waited for
// its result left that line open; the first write of the next run ends it,
// with the result empty, whatever that write is.
TEST_P(LogLeftByAnEarlierRun, TheFirstWriteEndsAnOpenLine) {
    sim.files.put(p.s.logFileName, GetParam().leftBehind);
    if (GetParam().firstWrite.ends_with("\t"))
        appendToLog(callLog, GetParam().firstWrite, false);
    else
        appendLogRecord(callLog, "P2\t", GetParam().firstWrite);
    EXPECT_EQ(logContent(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EarlierRun, LogLeftByAnEarlierRun,
    ::testing::Values(
        EarlierRunCase{"OpenLineThenAPagePrefix", "A\tR\r\nP1\t", "N/A\tPwr Fail\t", "A\tR\r\nP1\t\r\nN/A\tPwr Fail\t"},
        EarlierRunCase{"OpenLineThenARecord", "P1\t", "Pick Up Call Detected", "P1\t\r\nP2\tPick Up Call Detected\r\n"},
        EarlierRunCase{"EndedLineIsContinuedAsItIs", "A\tR\r\n", "P2\t", "A\tR\r\nP2\t"},
        EarlierRunCase{"LineFeedAloneEndsALineToo", "A\tR\n", "P2\t", "A\tR\nP2\t"},
        EarlierRunCase{"EmptyFile", "", "P2\t", "P2\t"}),
    [](const ::testing::TestParamInfo<EarlierRunCase>& info) { return std::string(info.param.name); });

// The file changes while a line is open (a new mode chosen in the log menu
// during the begin-dial delay): the result of that line is not written as
// a line of its own into the new file, and the old file's line is ended
// when that file is written again.
TEST_F(CallLog, ANewFileNameLeavesTheOpenLineInTheOldFile) {
    appendToLog(callLog, "P1\t", false);
    p.s.logFileName = "TLLOG.DEC";
    appendToLog(callLog, "R1", true);
    appendToLog(callLog, "P2\t", false);
    appendToLog(callLog, "R2", true);
    EXPECT_EQ(sim.files.content("TLLOG.DEC"), "P2\tR2\r\n");
    p.s.logFileName = "TL_LOG.DAT";
    appendToLog(callLog, "P3\tR3", true);
    EXPECT_EQ(sim.files.content("TL_LOG.DAT"), "P1\t\r\nP3\tR3\r\n");
}

}  // namespace
}  // namespace telomira
