#include <gtest/gtest.h>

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
        peer.sendAt(t + 400, "2\r");       // left for whoever reads next
    };
    initialiseModem(p);
    EXPECT_EQ(peer.received, "ATV0E0X2M1L1S7=15S11=70\r");
    EXPECT_EQ(p.s.modemInitString, "ATV0E0X2M1L1S7=15S11=70");
    EXPECT_EQ(p.s.modemLine, "0");
    EXPECT_EQ(p.nowMs(), start + 150);
    EXPECT_TRUE(p.s.statusLine.empty());
}

TEST_F(InitialiseModem, ARejectedLineIsReportedAndTheProgramGoesOn) {
    p.s.customModemInit = "&Q9";
    peer.answerEveryLine("4\r");
    p.s.statusLine = "     1      2:00 PM    Waiting";
    initialiseModem(p);
    EXPECT_EQ(p.s.modemLine, "4");
    EXPECT_EQ(peer.lines.size(), 1u);
    // The notice is a finished line of its own before the current entry.
    EXPECT_EQ(p.s.statusLine,
              "    Modem rejected the set-up line - check the Custom commands\r     1      2:00 PM    Waiting");
}

TEST_F(InitialiseModem, ASilentOrBabblingModemEndsTheWaitAfterTenSeconds) {
    EXPECT_THROW(initialiseModem(p), ModemFailure);
    EXPECT_EQ(p.nowMs(), start + 10'000);
    // Items that never include "0" do not hold it either.
    peer.onLine = [&](const std::string&, std::int64_t t) {
        for (int i = 1; i <= 40; ++i) peer.sendAt(t + i * 500, "2\r");
    };
    const std::int64_t second = p.nowMs();
    EXPECT_THROW(initialiseModem(p), ModemFailure);
    EXPECT_EQ(p.nowMs(), second + 10'000);
}

}  // namespace
}  // namespace telomira
