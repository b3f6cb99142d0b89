// The pending file: its exact text, what reads back from it, and the files
// that are not taken for one (damaged, cut short, unreadable); the wall
// clock's moments it stores.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "core/program.h"
#include "core/wall_time.h"
#include "sim/sim_platform.h"
#include "core/events.h"
#include "platform/serial_channel.h"
#include "store/pending_file.h"

namespace telomira {
namespace {

// The clocks as the sample pages are written: the wall clock at 14:05:07
// in an offset of one hour, the boot clock 5 s since the machine started.
ClockReading sampleReading() {
    ClockReading now;
    now.monotonicMs = 1'000'000;
    now.wallMs = *epochSecondsOfIso("2026-12-20T14:05:07+01:00") * 1000;
    now.utcOffsetSeconds = 3600;
    now.boot = {"0b5c2d2e-1f7a-4c41-9a39-6c3f0c8e5d10", 5000};
    return now;
}

WaitingPage samplePage() {
    WaitingPage w;
    w.page.callCount = 3;
    w.page.totalRings = 6;
    w.page.ringCount = 4;
    w.page.callTime = "14:05";
    w.page.callerId.number = "5551234";
    w.page.callerId.name = "M\xDCLLER, JOS\xC9";  // Latin-1, as the modem sent it
    w.page.callerId.date = "1220";
    w.page.callerId.time = "1405";
    w.page.callerId.nameUnavailable = CallerId::Unavailable::no;
    w.page.currentNumber = 2;
    w.callAtMs = sampleReading().monotonicMs;
    w.dueMs = *w.callAtMs + 105'000;
    w.attempt = "waiting to dial";
    w.retriesLeft = 3;
    w.toDial = {{2, "5550100"}, {4, "5550111"}};
    return w;
}

WaitingPage reminderPage() {
    WaitingPage w;
    w.page.reminderToSend = 6;
    w.page.messageDigits = "4815093/517/384911#";
    w.page.callerId.numberUnavailable = CallerId::Unavailable::outOfArea;
    w.dueMs = sampleReading().monotonicMs + 4 * 3600'000;  // its age unknown
    w.attempt = "dialling";
    return w;
}

const std::string sampleText =
    "telomira pending pages 1\n"
    "written 2026-12-20T14:05:07+01:00\n"
    "boot 0b5c2d2e-1f7a-4c41-9a39-6c3f0c8e5d10 5000\n"
    "page\n"
    "call 3\n"
    "call-at 2026-12-20T14:05:07+01:00\n"
    "time 14:05\n"
    "rings 4\n"
    "total-rings 6\n"
    "caller-number 5551234\n"
    "caller-name M\xDCLLER, JOS\xC9\n"
    "caller-date 1220\n"
    "caller-time 1405\n"
    "caller-message \n"
    "number-withheld no\n"
    "name-withheld no\n"
    "reminder 0\n"
    "message \n"
    "simulated 0\n"
    "attempt waiting to dial\n"
    "retries-left 3\n"
    "due 2026-12-20T14:06:52+01:00\n"
    "dial 2 5550100\n"
    "dial 4 5550111\n"
    "end\n";

class PendingFile : public ::testing::Test {
protected:
    PendingRead readBack(const std::string& text) {
        sim.files.put(pendingFileName, text);
        return readPendingFile(program.platform.files);
    }
    SimPlatform sim;
    Program program{sim.platform};
};

std::string fileOf(const std::vector<WaitingPage>& pages, const ClockReading& now = sampleReading()) {
    return pendingFileText(pendingPagesText(pages, now), now);
}

std::optional<std::int64_t> wallSecondsOf(std::optional<std::int64_t> ms) {
    if (!ms) return std::nullopt;
    return sampleReading().wallSecondsAt(*ms);
}

void expectSame(const StoredPage& stored, const WaitingPage& written) {
    const WaitingPage& read = stored.page;
    const PageAfterFault &a = read.page, &b = written.page;
    EXPECT_EQ(a.callCount, b.callCount);
    EXPECT_EQ(a.totalRings, b.totalRings);
    EXPECT_EQ(a.ringCount, b.ringCount);
    EXPECT_EQ(a.callTime, b.callTime);
    EXPECT_EQ(a.reminderToSend, b.reminderToSend);
    EXPECT_EQ(a.messageDigits, b.messageDigits);
    EXPECT_EQ(a.simulateRequest, b.simulateRequest);
    EXPECT_EQ(a.callerId, b.callerId);
    EXPECT_EQ(a.currentNumber, written.toDial.empty() ? 0 : written.toDial[0].entry) << "the first still to dial";
    EXPECT_EQ(stored.callAtSeconds, wallSecondsOf(written.callAtMs));
    EXPECT_EQ(stored.dueSeconds, wallSecondsOf(written.dueMs));
    EXPECT_EQ(read.attempt, written.attempt);
    EXPECT_EQ(read.retriesLeft, written.retriesLeft);
    ASSERT_EQ(read.toDial.size(), written.toDial.size());
    for (std::size_t i = 0; i < read.toDial.size(); ++i) {
        EXPECT_EQ(read.toDial[i].entry, written.toDial[i].entry);
        EXPECT_EQ(read.toDial[i].number, written.toDial[i].number);
    }
}

TEST_F(PendingFile, APageIsWrittenLineByLineAndReadsBackWhole) {
    EXPECT_EQ(fileOf({samplePage()}), sampleText);
    const std::vector<WaitingPage> pages{samplePage(), reminderPage()};
    const std::string text = fileOf(pages);
    EXPECT_NE(text.find("\ncall-at unknown\n"), std::string::npos) << text;
    const PendingRead read = readBack(text);
    EXPECT_FALSE(read.problem.has_value());
    EXPECT_EQ(read.writtenSeconds, sampleReading().wallMs / 1000);
    ASSERT_TRUE(read.writtenBoot.has_value());
    EXPECT_EQ(read.writtenBoot->bootId, sampleReading().boot.bootId);
    EXPECT_EQ(read.writtenBoot->sinceBootMs, 5000);
    ASSERT_EQ(read.pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i) expectSame(read.pages[i], pages[i]);
}

// A file of an earlier version says neither when it was written nor on
// which start of the machine; one whose boot is not known says only when.
TEST_F(PendingFile, WhenItWasWrittenMayBeLeftOut) {
    const auto without = [](const std::string& line) {
        std::string text = sampleText;
        return text.erase(text.find(line), line.size());
    };
    const std::string noBoot = without("boot 0b5c2d2e-1f7a-4c41-9a39-6c3f0c8e5d10 5000\n");
    ClockReading unknownBoot = sampleReading();
    unknownBoot.boot = {};
    EXPECT_EQ(fileOf({samplePage()}, unknownBoot), noBoot);
    const PendingRead read = readBack(noBoot);
    EXPECT_FALSE(read.problem.has_value());
    EXPECT_TRUE(read.writtenSeconds.has_value());
    EXPECT_FALSE(read.writtenBoot.has_value());
    const PendingRead older = readBack(without("written 2026-12-20T14:05:07+01:00\n"));
    EXPECT_FALSE(older.problem.has_value());
    EXPECT_FALSE(older.writtenSeconds.has_value());
    ASSERT_EQ(older.pages.size(), 1u);
    expectSame(older.pages[0], samplePage());
}

TEST_F(PendingFile, NothingWaitsInAnEmptyOrMissingFile) {
    EXPECT_EQ(fileOf({}), "");
    for (const char* text : {"", "telomira pending pages 1\n"}) {
        const PendingRead read = readBack(text);
        EXPECT_TRUE(read.pages.empty());
        EXPECT_FALSE(read.problem.has_value()) << text;
    }
    sim.files.remove(pendingFileName);
    EXPECT_FALSE(readPendingFile(program.platform.files).problem.has_value());
}

TEST_F(PendingFile, AControlCharacterInAValueCannotBreakItsLine) {
    WaitingPage w = samplePage();
    w.page.callerId.name = "SMITH\r\nrings 9";
    const PendingRead read = readBack(fileOf({w}));
    ASSERT_EQ(read.pages.size(), 1u);
    EXPECT_EQ(read.pages[0].page.page.callerId.name, "SMITH  rings 9");
    EXPECT_EQ(read.pages[0].page.page.ringCount, 4);
}

TEST_F(PendingFile, AFileNotAsWrittenIsNamedWithTheLineAndNothingIsTakenFromIt) {
    const auto replaced = [](const std::string& from, const std::string& to) {
        std::string text = sampleText;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"another first line", replaced("pages 1", "pages 2"), 1},
        {"cut short in a line", sampleText.substr(0, sampleText.size() - 1), 25},
        {"cut short before its end", sampleText.substr(0, sampleText.find("dial 2")), 23},
        {"a key it never writes", replaced("rings 4", "ringz 4"), 8},
        {"a number that is not one", replaced("rings 4", "rings four"), 8},
        {"a number beyond its type", replaced("retries-left 3", "retries-left 99999"), 21},
        {"a moment that does not exist", replaced("14:06:52", "24:06:52"), 22},
        {"a dial entry beyond 5", replaced("dial 4", "dial 6"), 24},
        {"an unknown withholding", replaced("number-withheld no", "number-withheld maybe"), 15},
        {"a line twice", replaced("rings 4\n", "rings 4\nrings 4\n"), 9},
        {"a line missing", replaced("simulated 0\n", ""), 24},
        // Only what the program writes: a carriage return would end the dial
        // line early and send the rest to the modem as a command of its own.
        {"a carriage return in the time", replaced("time 14:05", "time 14:05\rATS0=1"), 7},
        {"a time of ten thousand digits", replaced("time 14:05", "time " + std::string(10000, '1')), 7},
        {"a time that is no time", replaced("time 14:05", "time 24:05"), 7},
        {"a call number with a sign", replaced("call 3", "call +3"), 5},
        {"a call number with a leading zero", replaced("call 3", "call 03"), 5},
        {"a negative ring count", replaced("rings 4", "rings -4"), 8},
        {"a caller number with letters", replaced("caller-number 5551234", "caller-number 555;H1O"), 10},
        {"a caller name with an escape sequence", replaced("caller-name M", "caller-name \x1b[2JM"), 11},
        {"a caller name of a Latin-1 control", replaced("caller-name M", "caller-name \x9bM"), 11},
        {"a caller name longer than a modem line",
         replaced("caller-name M", "caller-name " + std::string(SerialChannel::maxItemLength + 1, 'M')), 11},
        {"a caller date of five digits", replaced("caller-date 1220", "caller-date 12201"), 12},
        {"a reminder beyond the power-failure page", replaced("reminder 0", "reminder 7"), 17},
        {"a carriage return in the message", replaced("\nmessage \n", "\nmessage 911\r+++\n"), 18},
        {"a double quote in the message", replaced("\nmessage \n", "\nmessage 9\"11\n"), 18},
        {"a simulated mark of 2", replaced("simulated 0", "simulated 2"), 19},
        {"an attempt it never writes", replaced("attempt waiting to dial", "attempt sending"), 20},
        {"a control character in a number to dial", replaced("dial 2 5550100", "dial 2 555\x01Z0100"), 23},
        {"a moment of writing that is not one", replaced("written 2026-12-20T14", "written 2026-12-20 14"), 2},
        {"a boot id with a blank", replaced("boot 0b5c2d2e-", "boot 0b5c 2d2e-"), 3},
        {"a boot clock that is not a number", replaced(" 5000\n", " 5s\n"), 3},
        {"a call-at of no moment", replaced("call-at 2026-12-20T14:05:07+01:00", "call-at soon"), 6},
    };
    for (const auto& c : cases) {
        const PendingRead read = readBack(c.text);
        EXPECT_TRUE(read.pages.empty()) << c.what;
        ASSERT_TRUE(read.problem.has_value()) << c.what;
        EXPECT_EQ(read.problem->message,
                  "Cannot read .telomira.pending: damaged at line " + std::to_string(c.line) + "; left as it is")
            << c.what;
    }
    sim.files.failReadsOf(pendingFileName, EIO);
    EXPECT_EQ(readPendingFile(program.platform.files).problem->message,
              "Cannot read .telomira.pending: Input/output error; left as it is");
}

TEST(WallTime, MomentsGoToSecondsAndBackInTheirOffset) {
    // The middle case is 13:05:07 UTC, one hour before its local time. The last falls on a leap
    // day and, with 5 hours 30 minutes added, is already 1 March in UTC.
    const struct {
        const char* iso;
        std::int64_t seconds;
    } cases[] = {
        {"1970-01-01T00:00:00+00:00", 0},
        {"2026-12-20T14:05:07+01:00", 1797771907},
        {"2024-02-29T23:59:59-05:30", 1709270999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(epochSecondsOfIso(c.iso), c.seconds) << c.iso;
        // The seconds alone do not tell the offset, so it is supplied again for the way back:
        // -05:30 is -(5 * 3600 + 30 * 60) = -19800.
        const int offset = std::string(c.iso).ends_with("-05:30")   ? -19800
                           : std::string(c.iso).ends_with("+01:00") ? 3600
                                                                    : 0;
        EXPECT_EQ(isoTime(localTimeAt(c.seconds, offset)), c.iso);
    }
    // In order: 29 February in a year that is no leap year, a blank in place of the T, a Z in
    // place of the offset, a trailing blank, and a thirteenth month.
    for (const char* bad : {"2026-02-29T00:00:00+00:00", "2026-12-20 14:05:07+01:00", "2026-12-20T14:05:07Z",
                            "2026-12-20T14:05:07+01:00 ", "2026-13-01T00:00:00+00:00"})
        EXPECT_FALSE(epochSecondsOfIso(bad).has_value()) << bad;
}

}  // namespace
}  // namespace telomira
