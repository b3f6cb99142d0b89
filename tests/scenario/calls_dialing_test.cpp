// The dial cycle through the whole program: retries on one budget, giving
// up, dial-all, rotation, the assume-mode make-up calls, message modes 3 and
// 4 and long commands sent in pieces.
#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

// The tests compare whole panel rows and log lines, so these texts must match to the character.
// The busy text is 25 characters long; a shorter result such as "No Numbers Selected" is padded
// with blanks to that width on the panel but stands without them in the log.
const std::string busy = "Phone is Busy: Will Retry";
const std::string dialing = "Dialing..................";
const std::string processing = "Processing Another Call";

// Joins copies of the whole list in order, so {a, b} taken twice gives a, b, a, b. A count of zero
// gives an empty list.
std::vector<std::string> repeated(const std::vector<std::string>& lines, int times) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

TEST_F(CallScenario, BusyThreeTimesThenGivingUp) {
    writeFiles({1});
    // Four busy results cover the first attempt and the three retries that the default settings
    // allow. A dial with no queued outcome goes through, so a fifth attempt would show up as a
    // sent page.
    for (int i = 0; i < 4; ++i) modem.queueDialOutcome(DialOutcome::result(7));
    ringAt(2, 13, 1, 10);
    std::vector<std::string> retryWait;
    // Dialing starts at 13:03:09 and fails soon after, so at 13:03:30 the 30-second wait is still
    // running. The rows are copied here because the waiting text is overwritten once the next
    // attempt has its result.
    probeAt(13, 3, 30, [&] { retryWait = entries(); });
    runUntil(13, 9);

    // The command holds the number 111, then after the @ the call number 1, the time 13:01 and the
    // 2 rings. A retry sends the same digits again, so one string serves for the four attempts.
    const std::string command = "ATDT111@1*13:01*2#;H0";
    std::vector<std::string> expected = repeated({command}, 4);
    expected.push_back("ATH");  // only once the cycle gives up
    EXPECT_EQ(dialogue(), expected);
    // Each retry waits 30 seconds from the failure.
    std::vector<std::string> failedAt;
    // Attempt n starts 30 seconds after attempt n - 1 failed. Taking 30000 ms off its arrival
    // therefore gives the minute of that failure, which is the time the retry rows and log lines
    // carry.
    for (int n = 2; n <= 4; ++n) {
        EXPECT_GE(receivedAt("ATDT", n) - receivedAt("ATDT", n - 1), 30000);
        failedAt.push_back(hhmm(receivedAt("ATDT", n) - 30000));
    }
    // Each retry line pairs the time at which the previous attempt failed with the result of the
    // attempt that followed. Four attempts thus give one call line and three retry lines, and the
    // give-up text replaces the busy text only in the last.
    EXPECT_EQ(log(), callLine(1, "13:01", 2, busy) + retryLine(1, failedAt[0], busy) + retryLine(1, failedAt[1], busy) +
                         retryLine(1, failedAt[2], "Giving Up after 3 retries"));
    ASSERT_EQ(retryWait.size(), 2u);
    // The row for the retry is opened as soon as the first attempt fails, before anything is
    // dialled again. It is the same row that ends with the busy text below.
    EXPECT_EQ(retryWait[1], retryEntry(1, failedAt[0], 2, "Waiting to Re-Dial       "));
    // clang-format off
    EXPECT_EQ(entries(), (std::vector<std::string>{entry(1, "13:01", afterRings(2, busy)),
                                                   retryEntry(1, failedAt[0], 2, busy),
                                                   retryEntry(1, failedAt[1], 2, busy),
                                                   retryEntry(1, failedAt[2], 2, "Giving Up after 3 retries"),
                                                   entry(2, "13:09", waitingTail)}));
    // clang-format on
}

TEST_F(CallScenario, FirstNumberGivesUpSecondAnswersWithOneAttempt) {
    // One retry means two attempts on 111, which use up the first two queued results. The retry
    // budget belongs to the cycle and not to the number, so the third result goes to the only
    // attempt on 222.
    config.retryCount = 1;
    writeFiles({1, 2});
    modem.queueDialOutcome(DialOutcome::result(7));
    modem.queueDialOutcome(DialOutcome::result(7));
    modem.queueDialOutcome(DialOutcome::result(0));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATDT111@1*13:01*2#;H0", "ATH",
                                                    "ATDT222@1*13:01*2#;H0", "ATH"}));
    // Hang-up, its 2-second pause, then the 3-second gap before the next number.
    EXPECT_GE(receivedAt("ATDT222") - receivedAt("ATH"), 5000);
    const std::string retriedAt = hhmm(receivedAt("ATDT", 2) - 30000);
    // The log has no give-up line for 111. The row opened for the retry stays open while the cycle
    // moves on to 222 and takes the result of that page, still with the time of the first failure.
    EXPECT_EQ(log(), callLine(1, "13:01", 2, busy) + retryLine(1, retriedAt, sentOk));
    EXPECT_EQ(entries()[1], retryEntry(1, retriedAt, 2, sentOk));
}

TEST_F(CallScenario, LaterNumbersGetOneAttemptOnceTheBudgetIsUsed) {
    config.retryCount = 0;
    writeFiles({1, 2, 3});
    // One busy result for each of the three numbers. With no retries in the budget a second
    // attempt on any of them would be an extra dial line in the dialogue.
    for (int i = 0; i < 3; ++i) modem.queueDialOutcome(DialOutcome::result(7));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", "ATDT222@1*13:01*2#;H0", "ATH",
                                                    "ATDT333@1*13:01*2#;H0", "ATH"}));
    // The three failures share the row of the call, since no retry row is opened with an empty
    // budget. The log therefore gets a single line, written with the final result.
    EXPECT_EQ(log(), callLine(1, "13:01", 2, "Giving Up after 0 retries"));
}

// The retry texts of the three failures and the group dialing suffixes.
TEST(CallRetryTexts, EachFailureNamesItsCauseAndWhatFollows) {
    struct Case {
        int code;
        // The value 2 switches dial-all or rotation on and 1 switches it off. The value 0 acts
        // differently from 1 after a missing answer: 0 promises a retry in the text, while 1 gives
        // the bare "No Answer@:111", though both dial 111 again.
        Long dialAllMode, rotationMode;
        std::string text;
        std::string secondNumber;  // the number dialled next
    };
    // clang-format off
    const Case cases[] = {
        {6, 0, 0, "Phone in use - Will Retry", "111"},
        {7, 0, 0, "Phone is Busy: Will Retry", "111"},
        {8, 0, 0, "No Answer@:111Will Retry", "111"},
        {8, 1, 1, "No Answer@:111", "111"},
        {8, 1, 2, "No Answer@:111, Rotating", "222"},
        {8, 2, 1, "No Answer@:111, Skiping", "222"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CallRig rig;
        // Both modes are set in every case, so the settings' own defaults play no part in the
        // table. They have to be in place before writeFiles puts the settings where the program
        // reads them.
        rig.config.dialAllMode = c.dialAllMode;
        rig.config.rotationMode = c.rotationMode;
        rig.writeFiles({1, 2});
        rig.modem.queueDialOutcome(DialOutcome::result(c.code));
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 8);
        const auto e = rig.entries();
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e[0], entry(1, "13:01", afterRings(2, c.text)));
        const auto d = rig.dialogue();
        ASSERT_GE(d.size(), 2u);
        // After a plain retry the second line of the dialogue is already the next dial. When the
        // line is hung up before the next number, "ATH" sits at index 1 and the dial moves to
        // index 2.
        const std::size_t second = d[1] == "ATH" ? 2 : 1;  // a skip hangs up first
        ASSERT_GT(d.size(), second);
        // The @ behind the number makes the match exact: "ATDT111@" cannot be mistaken for the
        // start of a longer number.
        EXPECT_TRUE(d[second].starts_with("ATDT" + c.secondNumber + "@")) << d[second];
        EXPECT_TRUE(rig.log().starts_with(CallRig::callLine(1, "13:01", 2, c.text))) << rig.log();
    }
}

TEST_F(CallScenario, NoAnswerWithDialAllSkipsToTheNextNumberAtOnce) {
    config.dialAllMode = 2;
    config.rotationMode = 1;
    writeFiles({1, 2});
    modem.queueDialOutcome(DialOutcome::result(8));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", "ATDT222@1*13:01*2#;H0", "ATH"}));
    // No retry wait: hang-up, its pause and the 3-second gap.
    EXPECT_LT(receivedAt("ATDT222") - receivedAt("ATH"), 6000);
    // A skip has no 30-second wait, so the new row carries the minute of the hang-up itself. The
    // tests with retries have to subtract the wait from the next dial instead.
    const std::string skippedAt = hhmm(receivedAt("ATH"));
    const std::string skip = "No Answer@:111, Skiping";
    EXPECT_EQ(log(), callLine(1, "13:01", 2, skip) + retryLine(1, skippedAt, sentOk));
    EXPECT_EQ(entries()[0], entry(1, "13:01", afterRings(2, skip)));
    EXPECT_EQ(entries()[1], retryEntry(1, skippedAt, 2, sentOk));
}

TEST_F(CallScenario, DialAllEndingOnANumberThatDidNotAnswerIsNoSuccess) {
    config.dialAllMode = 2;
    config.rotationMode = 1;
    writeFiles({1, 2});
    modem.queueDialOutcome(DialOutcome::result(8));
    modem.queueDialOutcome(DialOutcome::result(8));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH", "ATDT222@1*13:01*2#;H0", "ATH"}));
    const auto e = entries();
    // The rows are the two attempts, one more opened by the skip from 222 although no number is
    // left, and the entry waiting for the next call. Index 2 is thus the last row of the page.
    ASSERT_EQ(e.size(), 4u);
    // Nothing got through: the last entry keeps the last attempt's result.
    EXPECT_EQ(e[2].substr(e[2].size() - 23), "No Answer@:222, Skiping");
    EXPECT_EQ(log().find("Call Sent Successfully"), std::string::npos) << log();
    EXPECT_TRUE(log().ends_with("\t *Retry*\tNo Answer@:222, Skiping\r\n")) << log();
}

TEST_F(CallScenario, RotationPagesTheNextSelectedNumberEachCycle) {
    config.rotationMode = 2;
    config.dialAllMode = 1;
    writeFiles({2, 4, 5});
    // The calls come at 13:01, 13:05, 13:09 and 13:13. Four minutes leave room for a whole cycle,
    // so each page carries its own call number and two rings instead of a sum. The fourth call
    // wraps round from 555 to 222.
    for (int k = 0; k < 4; ++k) ringAt(2, 13, 1 + 4 * k, 10);
    runUntil(13, 20);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT222@1*13:01*2#;H0", "ATH", "ATDT444@2*13:05*2#;H0", "ATH",
                                                    "ATDT555@3*13:09*2#;H0", "ATH", "ATDT222@4*13:13*2#;H0", "ATH"}));
    EXPECT_EQ(program.s.currentNumber, 4) << "the next cycle starts at entry 4";
}

TEST_F(CallScenario, AssumeModeWithRotationOwesMakeUpCallsForQueuedCalls) {
    config.pickUpMode = 1;
    config.pickUpsPerCall = 1;
    config.rotationMode = 2;
    config.dialAllMode = 1;
    writeFiles({1, 2});
    // The second and third calls arrive before the first page is dialled, so the cycle gathers
    // them. The page carries the last call's number and time, 3 and 13:03, and the rings of all
    // three, 2 + 2 + 2 = 6.
    ringAt(2, 13, 1, 10);   // call 1
    ringAt(2, 13, 2, 0);    // call 2 queued
    ringAt(2, 13, 3, 0);    // call 3 queued: one page for the three
    ringAt(2, 13, 6, 10);   // pending calls left: paged as a make-up call
    ringAt(2, 13, 10, 10);  // the second make-up call
    ringAt(2, 13, 14, 10);  // nothing pending any more: a pick-up call
    ringAt(2, 13, 18, 10);  // paged again
    runUntil(13, 23);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@3*13:03*6#;H0", "ATH", "ATDT222@4*13:06*2#;H0", "ATH",
                                                    "ATDT111@5*13:10*2#;H0", "ATH", "ATDT222@6*13:18*2#;H0", "ATH"}));
    // Three calls and one page leave two make-up calls owed, which the calls at 13:06 and 13:10
    // pay off. The ignored call at 13:14 does not use up its number: the page at 13:18 is number 6
    // again.
    EXPECT_EQ(log(), callLine(1, "13:01", 2, processing) + callLine(2, "13:02", 2, processing) +
                         callLine(3, "13:03", 2, sentOk) + callLine(4, "13:06", 2, "Make Up Call Sent") +
                         callLine(5, "13:10", 2, "Make Up Call Sent") +
                         callLine(6, "13:14", 2, "Pick up Call - Ignored") + callLine(6, "13:18", 2, sentOk));
    EXPECT_EQ(program.s.makeUpCalls, 0);
}

TEST_F(CallScenario, NoNumberSelectedClosesTheEntry) {
    writeFiles({});
    ringAt(2, 13, 1, 10);
    runUntil(13, 6);
    // With nothing selected the modem receives no command at all, not even a hang-up, since no
    // line was opened.
    EXPECT_TRUE(dialogue().empty());
    EXPECT_EQ(log(), callLine(1, "13:01", 2, "No Numbers Selected"));
    EXPECT_EQ(entries()[0], entry(1, "13:01", afterRings(2, "No Numbers Selected      ")));
}

TEST(CallMessageForms, TheThirdCallCarriesItsDigitsInEachForm) {
    struct Case {
        const char* name;
        // The change is a plain function pointer, so the lambdas in the table must not capture
        // anything. Each one alters the settings of a new rig, and an empty one keeps the
        // defaults.
        void (*setUp)(State&);
        std::vector<std::string> dial;  // the third call's dial lines
    };
    const Case cases[] = {
        {"digits", [](State&) {}, {"ATDT123@3*14:05*2#;H0"}},
        {"callNumberAsToneCode", [](State& s) { s.callNumberMode = 7; }, {"ATDT123@,3/3/3/*14:05*2#;H0"}},
        {"ringsAsToneCodeWithPause",
         [](State& s) {
             s.ringCountMode = 12;
             s.sendPause = 2;
         },
         {"ATDT123@3*14:05*,7/7/#;H0"}},
        // Over 40 characters: up to the first comma, then the rest.
        {"longCommandInPieces",
         [](State& s) {
             s.sendPrivateCode = 2;
             s.callNumberMode = 7;
         },
         {"ATDT123@4815093/517/384,;", "ATDT3/3/3/*14:05*2#;H0"}},
    };
    // A tone code is repeated as often as the value it stands for: call 3 gives "3/3/3/" and two
    // rings give "7/7/". In the last case the whole command would have 42 characters, so it is cut
    // after its first comma. The semicolon keeps the modem in command mode for the second piece.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallRig rig;
        c.setUp(rig.config);
        rig.config.phoneNumbers[1][0] = "123";
        rig.writeFiles({1});
        // The first two calls have three rings and the third has two, so the ring count and the
        // call number differ in the expected digits. The gaps let each call finish its own cycle.
        rig.ringAt(3, 13, 30, 10);
        rig.ringAt(3, 13, 45, 10);
        rig.ringAt(2, 14, 5, 10);
        rig.runUntil(14, 10);
        const auto d = rig.dialogue();
        std::vector<std::string> third;
        int cycles = 0;
        // Each cycle ends with one "ATH", so the lines between the second and the third belong to
        // the third call. Anything dialled earlier is passed over.
        for (const auto& line : d) {
            if (line == "ATH") {
                ++cycles;
            } else if (cycles == 2) {
                third.push_back(line);
            }
        }
        EXPECT_EQ(third, c.dial);
        EXPECT_TRUE(rig.log().ends_with(CallRig::callLine(3, "14:05", 2, sentOk))) << rig.log();
    }
}

TEST(CallPieces, APieceAnsweredWithAFailureEndsTheCommand) {
    for (int code : {6, 7}) {
        SCOPED_TRACE(code);
        CallRig rig;
        rig.config.sendPrivateCode = 2;
        rig.config.sendPause = 2;
        // The length of the number matters. With seven digits, the private code and the pause
        // before the ring count, the command reaches 41 characters, one above the limit of 40, and
        // is cut at that pause.
        rig.config.phoneNumbers[1][0] = "5551234";
        rig.writeFiles({1});
        rig.modem.queueDialOutcome(DialOutcome::result(code));
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 8);
        const std::string first = "ATDT5551234@4815093/517/3841*13:01*,;";
        const std::string second = "ATDT2#;H0";
        // The failed first piece is retried from the start; the rest of the
        // digits never go out on a line that is not connected.
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{first, first, second, "ATH"}));
        // The second "ATDT" received is the first piece sent again, because the failed attempt
        // stopped before its second piece. Its arrival less the 30-second wait is the time of the
        // failure.
        EXPECT_TRUE(rig.log().ends_with(CallRig::retryLine(1, rig.hhmm(rig.receivedAt("ATDT", 2) - 30000), sentOk)))
            << rig.log();
    }
}

TEST_F(CallScenario, MessageModeFourDialsWaitsAndSendsTheDigits) {
    config.messageStartMode = 4;
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111;", "ATDT1*13:01*2#", "ATH"}));
    // The dial tone, the digits, the modem's OK, then the 5-second delay.
    const std::int64_t gap = receivedAt("ATDT1*") - receivedAt("ATDT111;");
    EXPECT_GE(gap, 5000 + 1500);
    EXPECT_LT(gap, 5000 + 3000);
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk));
}

TEST_F(CallScenario, MessageModeFourWithMarkTimeTonesRepeatsThePrivateCode) {
    config.messageStartMode = 4;
    config.markTimeTones = 2;
    config.sendPrivateCode = 2;
    config.privateCode = "42";
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    const auto d = dialogue();
    // The five lines are the dial, at least two marking tones, the message and the hang-up. The
    // size must be checked first, as the lines below index from the end.
    ASSERT_GE(d.size(), 5u);
    EXPECT_EQ(d.front(), "ATDT111;");
    EXPECT_EQ(d[d.size() - 2], "ATDT421*13:01*2#");
    EXPECT_EQ(d.back(), "ATH");
    // Only the lines between the dial and the message are tones. Writing i + 2 < size, not i <
    // size - 2, keeps the unsigned arithmetic from wrapping on a short list.
    for (std::size_t i = 1; i + 2 < d.size(); ++i) EXPECT_EQ(d[i], "ATDT42;");
    // Tones fill the whole delay: the message follows 5 seconds after the dial.
    EXPECT_GE(receivedAt("ATDT421*") - receivedAt("ATDT111;"), 5000);
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk));
}

TEST_F(CallScenario, MarkTimeTonesWithoutPrivateCodeUseTheToneOne) {
    config.messageStartMode = 4;
    config.markTimeTones = 2;
    config.sendPrivateCode = 2;
    config.privateCode = "";
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    const auto d = dialogue();
    ASSERT_GE(d.size(), 4u);
    EXPECT_EQ(d[1], "ATDT1;");
}

TEST_F(CallScenario, MessageModeFourBusyLineSkipsTheMessage) {
    config.messageStartMode = 4;
    config.retryCount = 0;
    writeFiles({1});
    // The busy result falls on "ATDT111;", the line that only dials. The message line would
    // otherwise follow it after the delay.
    modem.queueDialOutcome(DialOutcome::result(7));
    ringAt(2, 13, 1, 10);
    runUntil(13, 8);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111;", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, "Giving Up after 0 retries"));
}

TEST_F(CallScenario, MessageModeFourLongMessageIsSentInPieces) {
    config.messageStartMode = 4;
    config.sendPrivateCode = 2;
    config.callNumberMode = 7;
    config.callNumberToneCode = "9";
    config.sendPause = 2;
    writeFiles({1});
    // The calls come every three minutes from 13:01, which puts the eighth at 13:22. The tone code
    // is sent once per call number, so only a high number makes the message long enough: 46
    // characters here.
    for (int k = 0; k < 8; ++k) ringAt(2, 13, 1 + 3 * k, 10);
    runUntil(13, 27);
    const auto d = dialogue();
    ASSERT_GE(d.size(), 4u);
    // The eighth call: the private code and eight tone codes are too long for one line.
    const std::vector<std::string> last(d.end() - 4, d.end());
    EXPECT_EQ(last,
              (std::vector<std::string>{"ATDT111;", "ATDT4815093/517/384,;", "ATDT9/9/9/9/9/9/9/9/*13:22*,2#", "ATH"}));
    EXPECT_TRUE(log().ends_with(callLine(8, "13:22", 2, sentOk))) << log();
}

TEST_F(CallScenario, ABabblingModemDuringTheResultWaitEndsInTheOffLineRecoveryAndThePageGoesOutAgain) {
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    // Dialing starts at 13:03:09; the modem then sends bytes without end.
    probeAt(13, 3, 12, [&] { modem.babble(true, sim.clock.monotonicMs()); });
    probeAt(13, 6, 0, [&] { modem.babble(false, sim.clock.monotonicMs()); });
    runUntil(13, 9);
    // The page sent again gets the time of the recovery, 13:06, in the log, while its digits still
    // tell of the call at 13:01.
    EXPECT_EQ(log(), offLineLine(1, "13:01", 2) + againLine(1, "13:06", sentOk));
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATDT111@1*13:01*2#;H0", "ATH"}))
        << "the same message once more";
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             // The off-line text takes the place of "Dialing...", within the row.
                             entry(1, "13:01", afterRings(2, "    Modem off line??? - Reinitializing")),
                             "    Modem failure: the modem did not answer",
                             // A babbling modem cannot confirm a hang-up.
                             "    The modem did not confirm that it hung up: it is sent nothing but the escape",
                             "    and ATH until it does",
                             againEntry(1, "13:06", 2, sentOk),
                             entry(2, "13:09", waitingTail),
                         }))
        << "the numbers go on from the call paged again";
}

}  // namespace
}  // namespace telomira::callstest

namespace telomira::callstest {
namespace {

// A Begin Dialing time confirmed in the dial timing form is the delay of
// the very next call, not only after the next start.
TEST_F(CallScenario, AConfirmedBeginDialingTimeTakesEffectAtOnce) {
    writeFiles({1});
    // The keys are spread over one second at 13:00:10, well before the first ring, so the form is
    // closed again when the call comes. The minutes are set to 0 as well, since the delay is the
    // sum of both fields.
    const std::int64_t formAt = at(13, 0, 10);
    sim.keys.at(formAt, ScriptedKeys::functionKey(2));
    sim.keys.at(formAt + 200, ScriptedKeys::functionKey(4));
    sim.keys.at(formAt + 400, KeyEvent{"0"});  // minutes
    sim.keys.at(formAt + 500, ScriptedKeys::tab());
    sim.keys.at(formAt + 600, KeyEvent{"1"});  // seconds: "10"
    sim.keys.at(formAt + 700, KeyEvent{"0"});
    sim.keys.at(formAt + 800, ScriptedKeys::enter());
    sim.keys.at(formAt + 1000, ScriptedKeys::escape());
    ringAt(2, 13, 1, 0);
    runUntil(13, 4);
    EXPECT_EQ(program.s.beginDialDelay, 10);
    ASSERT_EQ(dialogue().size(), 2u);
    // Two rings from 13:01:00 are counted by 13:01:14; ten seconds later it dials.
    EXPECT_GE(receivedAt("ATDT") - at(13, 1, 14), 10'000);
    EXPECT_LT(receivedAt("ATDT") - at(13, 1, 14), 12'000);
}

}  // namespace
}  // namespace telomira::callstest
