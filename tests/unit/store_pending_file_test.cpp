// The pending file: its exact text, what reads back from it, and the files
// that are not taken for one (damaged, cut short, unreadable); the wall
// clock's moments it stores.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/program.h"
#include "core/wall_time.h"
#include "sim/sim_platform.h"
#include "core/events.h"
#include "platform/serial_channel.h"
#include "store/pending_file.h"

namespace telomira {
namespace {

constexpr int plusOneHour = 3600;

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
    w.callAtSeconds = *epochSecondsOfIso("2026-12-20T14:05:07+01:00");
    w.dueAtSeconds = w.callAtSeconds + 105;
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
    w.callAtSeconds = *epochSecondsOfIso("2026-12-21T00:00:00+01:00");
    w.dueAtSeconds = w.callAtSeconds;
    w.attempt = "dialling";
    return w;
}

const std::string sampleText =
    "telomira pending pages 1\n"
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

void expectSame(const WaitingPage& read, const WaitingPage& written) {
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
    EXPECT_EQ(read.callAtSeconds, written.callAtSeconds);
    EXPECT_EQ(read.dueAtSeconds, written.dueAtSeconds);
    EXPECT_EQ(read.attempt, written.attempt);
    EXPECT_EQ(read.retriesLeft, written.retriesLeft);
    ASSERT_EQ(read.toDial.size(), written.toDial.size());
    for (std::size_t i = 0; i < read.toDial.size(); ++i) {
        EXPECT_EQ(read.toDial[i].entry, written.toDial[i].entry);
        EXPECT_EQ(read.toDial[i].number, written.toDial[i].number);
    }
}

TEST_F(PendingFile, APageIsWrittenLineByLineAndReadsBackWhole) {
    EXPECT_EQ(pendingFileText({samplePage()}, plusOneHour), sampleText);
    const std::vector<WaitingPage> pages{samplePage(), reminderPage()};
    const PendingRead read = readBack(pendingFileText(pages, plusOneHour));
    EXPECT_FALSE(read.problem.has_value());
    ASSERT_EQ(read.pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i) expectSame(read.pages[i], pages[i]);
}

TEST_F(PendingFile, NothingWaitsInAnEmptyOrMissingFile) {
    EXPECT_EQ(pendingFileText({}, 0), "");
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
    const PendingRead read = readBack(pendingFileText({w}, 0));
    ASSERT_EQ(read.pages.size(), 1u);
    EXPECT_EQ(read.pages[0].page.callerId.name, "SMITH  rings 9");
    EXPECT_EQ(read.pages[0].page.ringCount, 4);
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
        {"cut short in a line", sampleText.substr(0, sampleText.size() - 1), 23},
        {"cut short before its end", sampleText.substr(0, sampleText.find("dial 2")), 21},
        {"a key it never writes", replaced("rings 4", "ringz 4"), 6},
        {"a number that is not one", replaced("rings 4", "rings four"), 6},
        {"a number beyond its type", replaced("retries-left 3", "retries-left 99999"), 19},
        {"a moment that does not exist", replaced("14:06:52", "24:06:52"), 20},
        {"a dial entry beyond 5", replaced("dial 4", "dial 6"), 22},
        {"an unknown withholding", replaced("number-withheld no", "number-withheld maybe"), 13},
        {"a line twice", replaced("rings 4\n", "rings 4\nrings 4\n"), 7},
        {"a line missing", replaced("simulated 0\n", ""), 22},
        // Only what the program writes: a carriage return would end the dial
        // line early and send the rest to the modem as a command of its own.
        {"a carriage return in the time", replaced("time 14:05", "time 14:05\rATS0=1"), 5},
        {"a time of ten thousand digits", replaced("time 14:05", "time " + std::string(10000, '1')), 5},
        {"a time that is no time", replaced("time 14:05", "time 24:05"), 5},
        {"a call number with a sign", replaced("call 3", "call +3"), 3},
        {"a call number with a leading zero", replaced("call 3", "call 03"), 3},
        {"a negative ring count", replaced("rings 4", "rings -4"), 6},
        {"a caller number with letters", replaced("caller-number 5551234", "caller-number 555;H1O"), 8},
        {"a caller name with an escape sequence", replaced("caller-name M", "caller-name \x1b[2JM"), 9},
        {"a caller name of a Latin-1 control", replaced("caller-name M", "caller-name \x9bM"), 9},
        {"a caller name longer than a modem line",
         replaced("caller-name M", "caller-name " + std::string(SerialChannel::maxItemLength + 1, 'M')), 9},
        {"a caller date of five digits", replaced("caller-date 1220", "caller-date 12201"), 10},
        {"a reminder beyond the power-failure page", replaced("reminder 0", "reminder 7"), 15},
        {"a carriage return in the message", replaced("\nmessage \n", "\nmessage 911\r+++\n"), 16},
        {"a double quote in the message", replaced("\nmessage \n", "\nmessage 9\"11\n"), 16},
        {"a simulated mark of 2", replaced("simulated 0", "simulated 2"), 17},
        {"an attempt it never writes", replaced("attempt waiting to dial", "attempt sending"), 18},
        {"a control character in a number to dial", replaced("dial 2 5550100", "dial 2 555\x01Z0100"), 21},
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
        const int offset = std::string(c.iso).ends_with("-05:30")   ? -19800
                           : std::string(c.iso).ends_with("+01:00") ? 3600
                                                                    : 0;
        EXPECT_EQ(isoTime(localTimeAt(c.seconds, offset)), c.iso);
    }
    for (const char* bad : {"2026-02-29T00:00:00+00:00", "2026-12-20 14:05:07+01:00", "2026-12-20T14:05:07Z",
                            "2026-12-20T14:05:07+01:00 ", "2026-13-01T00:00:00+00:00"})
        EXPECT_FALSE(epochSecondsOfIso(bad).has_value()) << bad;
}

}  // namespace
}  // namespace telomira
