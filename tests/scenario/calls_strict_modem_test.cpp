// Dialing a modem that refuses dial lines: the full dial line answered with
// ERROR goes out once more in the strict form, and every later dial line of
// the run in that form at once; a strict line refused too, and a number
// never dialled in message mode 4, are failures for the retry rules; the
// pause length reaches a strict modem.
#include <algorithm>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

const std::string refused = "Modem Refused Dial Line  ";
const std::string notSent = "Message Not Sent         ";

TEST_F(CallScenario, AStrictModemGetsTheStrictFormAfterRefusingTheFullOneAndAtOnceFromThenOn) {
    modem.setStrict(true);
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    ringAt(3, 13, 6, 10);
    runUntil(13, 12);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATDT111@1*1301*2#;", "ATH",
                                                    "ATDT111@2*1306*3#;", "ATH"}));
    // The strict line follows the refusal at once; the modem dialled it.
    EXPECT_LT(receivedAt("ATDT111@1*1301") - receivedAt("ATDT111@1*13:01"), 1000);
    EXPECT_FALSE(modem.offHook());
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk) + callLine(2, "13:06", 3, sentOk));
    EXPECT_EQ(entries()[0], entry(1, "13:01", afterRings(2, sentOk)));
}

// A strict line refused too is a failure: its own text, a retry entry and
// the retry interval, and giving up once the budget is used.
TEST_F(CallScenario, AStrictLineRefusedTooIsRetriedAndGivenUpLikeAMissingDialTone) {
    config.retryCount = 1;
    writeFiles({1});
    for (int i = 0; i < 3; ++i) modem.queueDialOutcome(DialOutcome::result(4));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    const std::string strict = "ATDT111@1*1301*2#;";
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", strict, strict, "ATH"}));
    EXPECT_GE(receivedAt(strict, 2) - receivedAt(strict, 1), 30000);
    const std::string retriedAt = hhmm(receivedAt(strict, 2) - 30000);
    EXPECT_EQ(log(), callLine(1, "13:01", 2, refused) + retryLine(1, retriedAt, "Giving Up after 1 retries"));
    const auto e = entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], entry(1, "13:01", afterRings(2, refused)));
    EXPECT_EQ(e[1], retryEntry(1, retriedAt, 2, "Giving Up after 1 retries"));
}

TEST_F(CallScenario, ARefusedStrictLineRetriedWithSuccessEndsTheCycleSuccessfully) {
    writeFiles({1});
    modem.queueDialOutcome(DialOutcome::result(4));
    modem.queueDialOutcome(DialOutcome::result(4));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    const std::string strict = "ATDT111@1*1301*2#;";
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", strict, strict, "ATH"}));
    const std::string retriedAt = hhmm(receivedAt(strict, 2) - 30000);
    EXPECT_EQ(log(), callLine(1, "13:01", 2, refused) + retryLine(1, retriedAt, sentOk));
    EXPECT_EQ(entries()[1], retryEntry(1, retriedAt, 2, sentOk));
}

// The result fields of the log's lines.
std::vector<std::string> resultsIn(const std::string& log) {
    std::vector<std::string> results;
    for (std::size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = log.substr(start, end - start);
        results.push_back(line.substr(line.rfind('\t') + 1));
    }
    return results;
}

// Long messages go out in pieces in either form. A refused piece ends the
// command; when an earlier piece holds the line, the modem hangs up before
// the strict form starts again from the number, and before the retry wait
// when the strict form is refused too.
TEST(CallStrictPieces, ARefusedPieceEndsTheCommandAndAHeldLineIsHungUpFirst) {
    struct Case {
        const char* name;
        void (*setUp)(State&);
        std::vector<std::string> dial;
        int refusedDialLine = 0;                   // beyond the strict modem's own refusals
        std::vector<std::string> results{sentOk};  // of the log's lines
    };
    const auto longPrivateCode = [](State& s) {
        s.sendPrivateCode = 2;
        s.privateCode = "1234567890123456789012345678";
    };
    // clang-format off
    const Case cases[] = {
        {"the first piece is refused",
         [](State& s) {
             s.phoneNumbers[1][0] = "5551234";
             s.sendPrivateCode = 2;
             s.callNumberMode = 7;
         },
         {"ATDT5551234@4815093/517/384,;", "ATDT5551234@4815093517384,3*1301*2#;", "ATH"}},
        {"a later piece is refused",
         longPrivateCode,
         {"ATDT111@12345678901234567890123456781*1;", "ATDT3:01*2#;H0", "ATH",
          "ATDT111@12345678901234567890123456781*1;", "ATDT301*2#;", "ATH"}},
        {"a later piece of the strict form is refused, with retries left",
         longPrivateCode,
         {"ATDT111@12345678901234567890123456781*1;", "ATDT3:01*2#;H0", "ATH",
          "ATDT111@12345678901234567890123456781*1;", "ATDT301*2#;", "ATH",
          "ATDT111@12345678901234567890123456781*1;", "ATDT301*2#;", "ATH"},
         4,
         {refused, sentOk}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallRig rig;
        rig.modem.setStrict(true);
        if (c.refusedDialLine > 0) rig.modem.refuseDialLine(c.refusedDialLine);
        c.setUp(rig.config);
        rig.writeFiles({1});
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 8);
        EXPECT_EQ(rig.dialogue(), c.dial);
        EXPECT_TRUE(rig.log().starts_with(CallRig::callPrefix(" 1 ", "13:01", " 2 "))) << rig.log();
        EXPECT_EQ(resultsIn(rig.log()), c.results);
        EXPECT_FALSE(rig.modem.offHook());
    }
}

// Message mode 4 in the strict form: the number, the mark-time tones and
// the digits. A refusal after the number was dialled goes on in the same
// call with the strict form at once: the pager service is called once.
TEST(CallStrictMessageModeFour, ALineRefusedInTheCallIsSentAgainStrictlyInTheSameCall) {
    struct Case {
        const char* name;
        Int markTimeTones;
        std::vector<std::string> dial;
    };
    const Case cases[] = {
        {"digits refused", 1, {"ATDT111;", "ATDT4815093/517/3841*13:01*2#", "ATDT48150935173841*1301*2#", "ATH"}},
        {"mark-time tones refused", 2, {"ATDT111;", "ATDT4815093/517/384;", "ATDT4815093517384;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallRig rig;
        rig.modem.setStrict(true);
        rig.config.messageStartMode = 4;
        rig.config.markTimeTones = c.markTimeTones;
        rig.config.sendPrivateCode = 2;
        rig.writeFiles({1});
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 8);
        const auto d = rig.dialogue();
        ASSERT_GE(d.size(), c.dial.size());
        EXPECT_EQ(std::vector<std::string>(d.begin(), d.begin() + static_cast<long>(c.dial.size())), c.dial);
        // Whatever came between, the strict form ends with the digits and ATH.
        ASSERT_GE(d.size(), 2u);
        EXPECT_EQ(d[d.size() - 2], "ATDT48150935173841*1301*2#");
        EXPECT_EQ(d.back(), "ATH");
        for (std::size_t i = c.dial.size(); i + 2 < d.size(); ++i) EXPECT_EQ(d[i], "ATDT4815093517384;");
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 2, sentOk));
        EXPECT_EQ(std::count(d.begin(), d.end(), "ATDT111;"), 1) << "one call to the pager service";
    }
}

// Message mode 4: a number answered with anything but OK (or a result of
// the retry rules) was never dialled, so the message never went out.
TEST(CallMessageModeFour, ANumberNotDialledIsAFailureThatIsRetried) {
    for (int code : {3, 1, 10}) {
        SCOPED_TRACE(code);
        CallRig rig;
        rig.config.messageStartMode = 4;
        rig.config.retryCount = 1;
        rig.writeFiles({1});
        rig.modem.queueDialOutcome(DialOutcome::result(code));
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 8);
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111;", "ATDT111;", "ATDT1*13:01*2#", "ATH"}));
        const std::string retriedAt = rig.hhmm(rig.receivedAt("ATDT111;", 2) - 30000);
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 2, notSent) + CallRig::retryLine(1, retriedAt, sentOk));
        EXPECT_EQ(rig.entries()[0], entry(1, "13:01", afterRings(2, notSent)));
    }
}

TEST_F(CallScenario, MessageModeFourNeverDialledGivesUpWithoutSuccess) {
    config.messageStartMode = 4;
    config.retryCount = 0;
    writeFiles({1});
    modem.queueDialOutcome(DialOutcome::result(3));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111;", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, "Giving Up after 0 retries"));
}

TEST_F(CallScenario, ThePauseLengthReachesAStrictModem) {
    modem.setStrict(true);
    config.sendPause = 2;
    config.pauseSeconds = 4;
    writeFiles({1});
    runUntil(13, 0, 30);
    std::vector<std::string> inits;
    for (const ReceivedLine& line : modem.receivedLines())
        if (line.text.starts_with("ATV0E0")) inits.push_back(line.text);
    EXPECT_EQ(inits, std::vector<std::string>{"ATV0E0X2M1L1S7=15S11=70"});
    EXPECT_TRUE(modem.receivedLines().back().text == "ATS8=4") << "the pause length on a line of its own";
    EXPECT_EQ(modem.registerValue(8), 4);
    EXPECT_EQ(entries(), std::vector<std::string>{entry(1, "13:00", waitingTail)}) << "no complaint about the line";
}

}  // namespace
}  // namespace telomira::callstest
