#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "core/status.h"
#include "modem/init_string.h"
#include "modem/modem_commands.h"
#include "scenario/modem_script_peer.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

using InitialiseModem = modemtest::OpenChannel;

TEST_F(InitialiseModem, SendsTheLineOnceAndReadsPastTheEchoAndOtherItemsUntilOk) {
    peer.onLine = [&](const std::string& line, std::int64_t t) {
        peer.sendAt(t + 10, line + "\r");  // still echoing
        peer.sendAt(t + 20, "2\r");        // a ring on its way
        peer.sendAt(t + 150, "0\r");
        peer.sendAt(t + 400, "2\r");  // left for whoever reads next
    };
    modem.initialiseModem(line);
    EXPECT_EQ(peer.received, "ATV0E0X2M1L1S7=15S11=70\r");
    EXPECT_EQ(p.s.modemInitString, "ATV0E0X2M1L1S7=15S11=70");
    EXPECT_EQ(p.s.modemLine, "0");
    EXPECT_EQ(p.nowMs(), start + 150);
    EXPECT_TRUE(p.s.statusLine.empty());
}

// The custom text and the pause length follow on a line of their own, sent
// once the first line is answered; replies of earlier commands still waiting
// are read out first, so neither line takes one of them for its own.
TEST_F(InitialiseModem, EachLineIsSentWhenTheOneBeforeHasItsOwnAnswer) {
    p.s.customModemInit = "+VCID=1";
    p.s.sendPause = 2;
    peer.sendAt(start, "3\r0\r");  // the two results of an earlier ATH
    std::vector<std::int64_t> sentAt;
    peer.onLine = [&](const std::string&, std::int64_t t) {
        sentAt.push_back(t);
        peer.sendAt(t + 200, "0\r");
    };
    p.waitUntil(start + 50);
    modem.initialiseModem(line);
    EXPECT_EQ(peer.lines, (std::vector<std::string>{"ATV0E0X2M1L1S7=15S11=70", "AT+VCID=1;S8=3"}));
    ASSERT_EQ(sentAt.size(), 2u);
    EXPECT_EQ(sentAt[1], sentAt[0] + 200);
    EXPECT_EQ(p.nowMs(), sentAt[1] + 200);
    EXPECT_EQ(p.s.modemInitString, "ATV0E0X2M1L1S7=15S11=70");
    EXPECT_TRUE(p.s.statusLine.empty());
}

// Any answer but "0" (ERROR, or NO CARRIER from a modem that took a letter
// of the custom text for a dial) is reported with the answer and the line,
// and the program goes on at once.
TEST_F(InitialiseModem, ALineAnsweredWithAnythingButOkIsReportedAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        std::string custom;
        std::vector<std::string> answers;  // to the first line, then to the second
        std::vector<std::string> notices;
    };
    const std::string init = "ATV0E0X2M1L1S7=15S11=70";
    const Case cases[] = {
        {"custom text refused",
         "&Q9",
         {"0", "4"},
         {"    Modem rejected the set-up line: it answered \"4\" to AT&Q9, not \"0\""}},
        // A result of a call that ended is no answer to a set-up line.
        {"a NO CARRIER before the answer", "S0=0+VCID=1", {"0", "3\r0"}, {}},
        {"first line refused, in two rows",
         "",
         {"4"},
         {"    Modem rejected the set-up line: it answered \"4\" to ATV0E0X2M1L1S7=15S11=70,", "    not \"0\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.s.customModemInit = c.custom;
        p.s.statusLine = "     1      2:00 PM    Waiting";
        peer.lines.clear();
        std::size_t answered = 0;
        peer.onLine = [&](const std::string&, std::int64_t t) {
            peer.sendAt(t + 100, c.answers.at(answered++) + "\r");
        };
        const std::int64_t begun = p.nowMs();
        modem.initialiseModem(line);
        EXPECT_EQ(peer.lines.size(), c.answers.size());
        EXPECT_EQ(p.nowMs(), begun + 100 * static_cast<std::int64_t>(c.answers.size()));
        // The notice is finished before the current entry.
        std::string expected;
        for (const std::string& notice : c.notices) expected += notice + "\r";
        EXPECT_EQ(p.s.statusLine, expected + "     1      2:00 PM    Waiting");
    }
}

TEST_F(InitialiseModem, ASilentOrBabblingModemEndsTheWaitAfterTenSeconds) {
    EXPECT_THROW(modem.initialiseModem(line), ModemFailure);
    EXPECT_EQ(p.nowMs(), start + 10'000);
    // Items that never include "0" do not hold it either.
    peer.onLine = [&](const std::string&, std::int64_t t) {
        for (int i = 1; i <= 40; ++i) peer.sendAt(t + i * 500, "2\r");
    };
    // A line whose limit passed leaves the modem two seconds of quiet for
    // late results before the next line.
    const std::int64_t second = p.nowMs();
    EXPECT_THROW(modem.initialiseModem(line), ModemFailure);
    EXPECT_EQ(p.nowMs(), second + 2'000 + 10'000);
}

}  // namespace
}  // namespace telomira
