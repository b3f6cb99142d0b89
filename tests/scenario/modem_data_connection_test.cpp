// A dial answered with CONNECT leaves the modem in a data connection, in
// which every line it is sent goes to the far end. The attempt ends with the
// line on hook (the escape and ATH of the off-line recovery) before the next
// step, so no later command goes to the far end as data, nothing of the far
// end is taken for a call, and no recovery is needed. The modem may also
// answer that ATH twice (NO CARRIER, then OK): every command still gets its
// own reply.
#include <string>
#include <vector>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

const std::string notSent = "Message Not Sent         ";

TEST(DataConnection, ADialAnsweredWithConnectIsPutOnHookBeforeTheNextStep) {
    struct Case {
        const char* what;
        Int messageStartMode;
        int connectCode;
        bool hangUpTwice;
        std::vector<std::string> dialogue;  // the ATDT lines and ATH
        std::string log;
    };
    const std::string full = "ATDT111@1*13:01*2#;H0";
    // The escape's ATH ends the connection; the cycle's own ATH follows.
    const std::vector<std::string> paged = {full, "ATH", "ATH", "ATDT111@2*13:12*2#;H0", "ATH"};
    const std::string pagedLog = CallRig::callLine(1, "13:01", 2, sentOk) + CallRig::callLine(2, "13:12", 2, sentOk);
    // Seconds After Dialing: the digits never went out; the retry dials anew.
    // clang-format off
    const std::vector<std::string> retried = {"ATDT111;", "ATH", "ATDT111;", "ATDT1*13:01*2#", "ATH",
                                              "ATDT111;", "ATDT2*13:12*2#", "ATH"};
    // clang-format on
    const std::string retriedLog = CallRig::callLine(1, "13:01", 2, notSent) + CallRig::retryLine(1, "13:03", sentOk) +
                                   CallRig::callLine(2, "13:12", 2, sentOk);
    const Case cases[] = {
        {"message after quiet answer, CONNECT", 1, 1, false, paged, pagedLog},
        {"message after quiet answer, CONNECT 17, ATH answered twice", 1, 17, true, paged, pagedLog},
        {"seconds after dialing, CONNECT", 4, 1, false, retried, retriedLog},
        {"seconds after dialing, CONNECT 17, ATH answered twice", 4, 17, true, retried, retriedLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.config.messageStartMode = c.messageStartMode;
        rig.config.retryCount = 1;
        rig.writeFiles({1});
        rig.modem.setHangUpAnsweredTwice(c.hangUpTwice);
        rig.modem.queueDialOutcome(DialOutcome::connection(c.connectCode));
        rig.ringAt(2, 13, 1, 10);
        rig.ringAt(2, 13, 12, 10);
        rig.runUntil(13, 20);

        EXPECT_EQ(rig.dialogue(), c.dialogue);
        for (const ReceivedLine& line : rig.modem.receivedLines()) EXPECT_FALSE(line.data) << line.text;
        EXPECT_FALSE(rig.modem.inDataConnection());
        EXPECT_FALSE(rig.modem.offHook());
        EXPECT_EQ(rig.log(), c.log);
        EXPECT_EQ(rig.program.s.statusLine.find("Modem off line"), std::string::npos) << rig.program.s.statusLine;
    }
}

// The off-line recovery hangs up a modem still off hook in a call: its ATH
// is answered NO CARRIER and then OK, and the OK is not taken for the answer
// to the initialisation line, whose own OK is not taken for the answer to
// the dial line of the page sent once more.
TEST_F(CallScenario, TheRecoverysAthAnsweredTwiceLeavesNoReplyForTheNextCommand) {
    config.messageStartMode = 4;
    writeFiles({1});
    modem.setHangUpAnsweredTwice(true);
    ringAt(2, 13, 1, 10);
    // The number is dialled at 13:03:09 and answered; the modem then stops
    // answering before the digits (which it ignores) and is back before the
    // wait for their result ends.
    probeAt(13, 3, 13, [&] { modem.goSilent(true); });
    probeAt(13, 4, 30, [&] { modem.goSilent(false); });
    runUntil(13, 10);
    EXPECT_EQ(log(), offLineLine(1, "13:01", 2) + againLine(1, "13:04", sentOk));
    const std::string& status = program.s.statusLine;
    EXPECT_EQ(status.find("Modem off line"), status.rfind("Modem off line")) << "one recovery";
    const auto d = dialogue();
    EXPECT_EQ(std::vector<std::string>(d.end() - 3, d.end()),
              (std::vector<std::string>{"ATDT111;", "ATDT1*13:01*2#", "ATH"}));
    EXPECT_FALSE(modem.offHook());
}

}  // namespace
}  // namespace telomira::callstest
