// The set-up settings reach every modem: the custom text and the pause
// length go on a line of their own after the initialisation line, so a
// modem that takes nothing after the S11 value on a line, and one that reads
// an extended command up to the next ";", keep them too; a custom text that
// switches caller ID on is taken by the emulator as voice modems take it.
#include <functional>
#include <string>
#include <vector>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

TEST(SetUpLines, TheCustomTextAndThePauseLengthReachEveryModem) {
    struct Case {
        const char* modem;
        std::function<void(HayesModem&)> mode;
    };
    const Case cases[] = {
        {"a lenient modem", [](HayesModem&) {}},
        {"a strict modem", [](HayesModem& m) { m.setStrict(true); }},
        {"a modem that stops at S11", [](HayesModem& m) { m.setStopsAtS11(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modem);
        CallRig rig;
        c.mode(rig.modem);
        rig.config.customModemInit = "S0=0+VCID=1";
        rig.config.sendPause = 2;
        rig.config.pauseSeconds = 4;
        rig.writeFiles({1});
        rig.runUntil(13, 0, 30);
        std::vector<std::string> setUp;
        for (const ReceivedLine& line : rig.modem.receivedLines())
            if (line.text != "ATV0") setUp.push_back(line.text);
        EXPECT_EQ(setUp, (std::vector<std::string>{"ATV0E0X2M1L1S7=15S11=70", "ATS0=0+VCID=1;S8=4"}));
        EXPECT_EQ(rig.modem.registerValue(8), 4);
        EXPECT_EQ(rig.modem.registerValue(0), 0);
        EXPECT_EQ(rig.modem.extendedSettings().at("+VCID"), "1");
        EXPECT_EQ(rig.entries(), std::vector<std::string>{entry(1, "13:00", waitingTail)}) << "no complaint";
    }
}

// A set-up line the modem refuses is named with its answer on the status
// panel; the main screen comes and the calls are paged as usual.
TEST_F(CallScenario, ARefusedCustomTextIsReportedAndCallsArePagedAsUsual) {
    config.customModemInit = "+VCID=7";
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    runUntil(13, 6);
    const auto e = entries();
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[0], "    Modem rejected the set-up line: it answered \"4\" to AT+VCID=7, not \"0\"");
    EXPECT_EQ(e[1], entry(1, "13:01", afterRings(2, sentOk)));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk));
}

}  // namespace
}  // namespace telomira::callstest
