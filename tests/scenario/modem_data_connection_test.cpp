// A modem left in a data connection: the dial was answered with CONNECT,
// so the hang-up went to the far end as data and met the reply time limit.
// The off-line recovery brings the modem back to command mode with the
// escape and hangs up before it sends the initialisation line, so the line
// reaches the modem, the call is paged once more and the next call is paged
// as usual.
#include <algorithm>
#include <utility>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

const std::string initLine = "ATV0E0X2M1L1S7=15S11=70";

TEST_F(CallScenario, TheRecoveryHangsUpAModemLeftInADataConnectionBeforeTheInitLine) {
    writeFiles({1});
    modem.queueDialOutcome(DialOutcome::connection());
    ringAt(2, 13, 1, 10);
    ringAt(2, 13, 12, 10);
    runUntil(13, 20);

    // From the first dial line on: what went to the far end and what the
    // modem itself took.
    const auto& received = modem.receivedLines();
    const auto dial = std::find_if(received.begin(), received.end(),
                                   [](const ReceivedLine& line) { return line.text.starts_with("ATDT"); });
    ASSERT_NE(dial, received.end());
    std::vector<std::pair<std::string, bool>> after;
    for (auto line = dial + 1; line != received.end() && after.size() < 3; ++line)
        after.emplace_back(line->text, line->data);
    EXPECT_EQ(after, (std::vector<std::pair<std::string, bool>>{{"ATH", true}, {"ATH", false}, {initLine, false}}));
    for (const ReceivedLine& line : received) EXPECT_FALSE(line.data && line.text.starts_with("ATV0E0"));
    EXPECT_FALSE(modem.inDataConnection());
    EXPECT_FALSE(modem.offHook());

    const auto e = entries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_TRUE(e[0].ends_with("Dialing..................    Modem off line??? - Reinitializing")) << e[0];
    EXPECT_EQ(e[1], "    Modem failure: the modem did not answer");
    EXPECT_EQ(e[2], againEntry(1, "13:04", 2, sentOk)) << "the call cut short is paged again";
    EXPECT_EQ(e[3], entry(2, "13:12", afterRings(2, sentOk))) << "the next call is paged";
    EXPECT_EQ(log(), offLineLine(1, "13:01", 2) + againLine(1, "13:04", sentOk) + callLine(2, "13:12", 2, sentOk));
}

}  // namespace
}  // namespace telomira::callstest
