// Hanging up a call whatever the far end and the modem do: a far end that
// talks from the moment it answers, a modem whose escape is switched off,
// one that takes nothing at all while a call is up (as iaxmodem does in a
// data call) and answers the dial with nothing, a NO CARRIER that comes
// only after the reply limit. Nothing but the escape and ATH goes into a
// call: no dial line, no set-up line; a result of the call never answers a
// later command; where the hang-up cannot be confirmed the status panel
// says so and the page goes out once the modem is on hook. A ringing call
// answered to be dropped is hung up whatever the modem answered.
#include <algorithm>
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "modem/modem.h"
#include "scenario/modem_script_peer.h"

namespace telomira::callstest {
namespace {

const std::string notSent = "Message Not Sent         ";

// Lines the modem took as data in a call that are commands of the
// program's own: a dial line or a set-up line typed into the call.
std::vector<std::string> commandsTypedIntoACall(const HayesModem& modem) {
    std::vector<std::string> typed;
    for (const ReceivedLine& line : modem.receivedLines())
        if (line.data && (line.text.find("ATD") != std::string::npos || line.text.find("ATV0E0") != std::string::npos))
            typed.push_back(line.text);
    return typed;
}

// The escape out of a data connection, byte by byte: nothing goes to the
// modem for the guard time and a margin (1.5 s) before "+++" and after it,
// the far end's text is read and passed over (a "0" of it within the guard
// is no OK), ATH waits for the modem's OK or NO CARRIER; without either the
// escape goes once more, then ATH as the last means (no DTR on this port).
struct Escape : modemtest::OpenChannel {};

TEST_F(Escape, KeepsTheGuardTimesAndWaitsForTheModemsAnswerBeforeAth) {
    struct Case {
        const char* what;
        std::int64_t okAfterMs;                                    // after each "+++"; -1: never
        std::vector<std::pair<std::int64_t, std::string>> farEnd;  // ms after the first "+++"
        std::string athAnswer;
        std::vector<std::string> writes;
        std::int64_t firstAthMs;  // after the first "+++"
        bool confirmed;
    };
    const Case cases[] = {
        {"the far end before, within and after the guard, then OK",
         1001,
         {{-700, "HELLO\r"}, {500, "0\r"}, {1200, "MORE\r"}},
         "3\r0\r",
         {"+++", "ATH\r"},
         1500,
         true},
        {"OK only 2.5 s after the escape", 2500, {{100, "ID? "}}, "0\r", {"+++", "ATH\r"}, 2500, true},
        {"NO CARRIER instead of OK", -1, {{400, "3\r"}}, "0\r", {"+++", "ATH\r"}, 1500, true},
        {"a far end's 0 within the guard and no OK", -1, {{500, "0\r"}}, "0\r", {"+++", "+++", "ATH\r"}, 6000, true},
        {"OK, then ATH never answered", 1001, {}, "", {"+++", "ATH\r", "+++", "ATH\r", "ATH\r"}, 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.writes.clear();
        std::int64_t firstEscapeMs = -1;
        peer.onBytes = [&](const std::string& bytes, std::int64_t t) {
            if (bytes == "ATH\r" && !c.athAnswer.empty()) peer.sendAt(t + 100, c.athAnswer);
            if (bytes != "+++") return;
            if (c.okAfterMs >= 0) peer.sendAt(t + c.okAfterMs, "0\r");
            if (firstEscapeMs >= 0) return;
            firstEscapeMs = t;
            for (const auto& [after, text] : c.farEnd)
                if (after > 0) peer.sendAt(t + after, text);
        };
        // The dial line that was answered CONNECT went out just now.
        modem.writeModemLine("ATDT111;");
        const std::int64_t dialledMs = p.nowMs();
        for (const auto& [after, text] : c.farEnd)
            if (after < 0) peer.sendAt(dialledMs + 1500 + after, text);
        p.s.modemLine = "17";

        EXPECT_EQ(modem.leaveDataConnection(), c.confirmed);
        EXPECT_EQ(modem.line(), c.confirmed ? ModemLine::onHook : ModemLine::mayBeOnline);
        EXPECT_EQ(p.s.modemLine, "17") << "the result that led here is kept";
        std::vector<std::string> writes;
        for (std::size_t i = 1; i < peer.writes.size(); ++i) writes.push_back(peer.writes[i].bytes);
        EXPECT_EQ(writes, c.writes);
        for (std::size_t i = 1; i < peer.writes.size(); ++i) {
            if (peer.writes[i].bytes != "+++") continue;
            EXPECT_GE(peer.writes[i].ms - peer.writes[i - 1].ms, 1500) << "silence before +++ (write " << i << ")";
            if (i + 1 < peer.writes.size()) {
                EXPECT_GE(peer.writes[i + 1].ms - peer.writes[i].ms, 1500) << "silence after +++ (write " << i << ")";
            }
        }
        const auto ath =
            std::find_if(peer.writes.begin(), peer.writes.end(), [](const auto& w) { return w.bytes == "ATH\r"; });
        ASSERT_NE(ath, peer.writes.end());
        EXPECT_EQ(ath->ms - firstEscapeMs, c.firstAthMs);
        p.waitUntil(p.nowMs() + 5000);
        modem.drainModemInput();
    }
}

TEST(HangUp, NoCommandGoesIntoACallAndEveryHangUpIsConfirmedBeforeTheNextDial) {
    struct Case {
        const char* what;
        DialOutcome outcome;  // of the first attempt; later ones succeed
        std::string farEnd;   // what the far end sends in the data connection
        std::int64_t farEndEveryMs;
        bool escapeOff;             // S2=200: the modem's escape is switched off
        bool modemLines;            // a serial port with DCD and DTR
        int farEndHangsUpAtMinute;  // -1: never by itself
        std::string log;
        const char* notice;  // the hang-up not confirmed, said on the status panel
        int dtrDrops;
        int setUps;  // set-up lines sent: again after a DTR drop or a recovery
    };
    const char* attemptNotice = "    Hang-up not confirmed after dialing 111 (call 1): nothing is dialled until";
    const char* recoveryNotice = "    The modem did not confirm that it hung up: it is sent nothing but the escape";
    const std::string retried = CallRig::callLine(1, "13:01", 2, notSent) + CallRig::retryLine(1, "13:03", sentOk);
    auto again = [](const char* at) { return CallRig::offLineLine(1, "13:01", 2) + CallRig::againLine(1, at, sentOk); };
    const Case cases[] = {
        {"the far end's prompt 0.6 s after CONNECT", DialOutcome::connection(17), "HELLO FROM FAR END\r", 0, false,
         false, -1, retried, "", 0, 1},
        {"a far end that talks all through the escape", DialOutcome::connection(17), "ID? ", 250, false, false, -1,
         retried, "", 0, 1},
        // Two escapes without OK, the carrier up: DTR drops, ATH is answered,
        // and the set-up lines go again before the retry.
        {"escape switched off, port with modem lines", DialOutcome::connection(17), "ID?\r", 700, true, true, -1,
         retried, "", 1, 2},
        // Nothing hangs it up until the far end does; the far end's text is
        // no call meanwhile.
        {"escape switched off, no modem lines", DialOutcome::connection(17), "ID?\r", 700, true, false, 7,
         again("13:07"), attemptNotice, 0, 2},
        // As iaxmodem does: no answer to the dial, nothing taken in the call.
        {"a call that takes nothing, port with modem lines", DialOutcome::heldCall(600'000), "", 0, false, true, -1,
         again("13:04"), "", 1, 2},
        {"a call that takes nothing, NO CARRIER in the pause", DialOutcome::heldCall(91'000), "", 0, false, false, -1,
         again("13:04"), "", 0, 2},
        {"a call that takes nothing, NO CARRIER after the last ATH", DialOutcome::heldCall(97'000), "", 0, false, false,
         -1, again("13:04"), "", 0, 2},
        // Its NO CARRIER comes long after the reply limit: it answers no
        // set-up line, which goes out only once the call is over.
        {"a call that takes nothing, held 5 minutes", DialOutcome::heldCall(300'000), "", 0, false, false, -1,
         again("13:08"), recoveryNotice, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.config.messageStartMode = 4;
        rig.config.retryCount = 1;
        if (c.escapeOff) rig.config.customModemInit = "S2=200";
        rig.writeFiles({1});
        rig.sim.serial.modemLines = c.modemLines;
        if (!c.farEnd.empty()) rig.modem.setFarEndText(c.farEnd, 600, c.farEndEveryMs);
        rig.modem.queueDialOutcome(c.outcome);
        if (c.farEndHangsUpAtMinute >= 0)
            rig.probeAt(13, c.farEndHangsUpAtMinute, 0, [&] { rig.modem.dropLine(rig.sim.clock.monotonicMs()); });
        rig.ringAt(2, 13, 1, 10);
        rig.runUntil(13, 20);

        EXPECT_EQ(commandsTypedIntoACall(rig.modem), std::vector<std::string>{});
        EXPECT_FALSE(rig.modem.inCall());
        EXPECT_FALSE(rig.modem.offHook());
        EXPECT_EQ(rig.log(), c.log);
        const std::string& status = rig.program.s.statusLine;
        EXPECT_EQ(status.find("rejected"), std::string::npos) << status;
        // The notice, once, and only the one that fits.
        for (const char* notice : {attemptNotice, recoveryNotice}) {
            const std::size_t at = status.find(notice);
            EXPECT_EQ(at != std::string::npos, notice == std::string(c.notice)) << notice << "\n" << status;
            if (at != std::string::npos) {
                EXPECT_EQ(at, status.rfind(notice));
            }
        }
        EXPECT_EQ(rig.modem.dtrDrops(), c.dtrDrops);
        const auto& lines = rig.modem.receivedLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const ReceivedLine& l) { return !l.data && l.text.starts_with("ATV0E0"); }),
                  c.setUps);
    }
}

}  // namespace
}  // namespace telomira::callstest

namespace telomira::callstest {
namespace {

// A form that sets the modem up again, confirmed while a dial waits for
// its result: the set-up lines wait until the modem has hung up, instead
// of breaking into the dial.
TEST_F(CallScenario, SetUpLinesAskedForDuringADialGoAfterItsHangUp) {
    writeFiles({1});
    ringAt(2, 13, 1, 10);
    // The dial timing form confirmed as it is, the menu closed.
    std::int64_t keyAt = at(13, 3, 12);
    for (const KeyEvent& key :
         {ScriptedKeys::functionKey(2), ScriptedKeys::functionKey(4), ScriptedKeys::enter(), ScriptedKeys::escape()})
        sim.keys.at(keyAt += 200, key);
    runUntil(13, 6);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH"}));
    EXPECT_LT(receivedAt("ATDT"), at(13, 3, 12));
    EXPECT_GT(receivedAt("ATV0E0", 2), receivedAt("ATH")) << "the set-up after the hang-up";
    EXPECT_EQ(log(), callLine(1, "13:01", 2, sentOk));
}

}  // namespace
}  // namespace telomira::callstest

namespace telomira::callstest {
namespace {

// A ringing call answered to be dropped: only a command answer answers
// ATH1 (the call's RING and caller-ID lines before it are passed over); a
// line taken is held a moment, then ATH, answered; a modem that refused
// ATH1 or did not answer it is hung up all the same and said not to have
// taken the line. A call that rings after the hang-up is kept for the count.
struct AnswerAndHangUp : modemtest::OpenChannel {};

TEST_F(AnswerAndHangUp, OnlyTheAnswerToAth1CountsAndTheLineIsHungUpWhateverItWas) {
    struct Case {
        const char* what;
        std::string ath1Answer;  // "": none
        bool offHook;
        std::int64_t heldAtLeastMs;  // from ATH1 to ATH
    };
    const Case cases[] = {
        {"taken: OK after the call's RING and the rest of its block", "2\r\r\nNAME=X\r\n0\r", true, 2100},
        {"refused: ERROR", "4\r", false, 100},
        {"no answer: its late answer waited for before ATH", "", false, 5000 + 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.lines.clear();
        peer.writes.clear();
        peer.onLine = [&](const std::string& sent, std::int64_t t) {
            if (sent == "ATH1" && !c.ath1Answer.empty()) peer.sendAt(t + 100, c.ath1Answer);
            if (sent != "ATH") return;
            peer.sendAt(t + 100, "0\r");
            peer.sendAt(t + 1500, "2\r");  // the next call
        };
        EXPECT_EQ(modem.answerAndHangUp(), c.offHook);
        EXPECT_EQ(modem.line(), ModemLine::onHook);
        EXPECT_EQ(peer.lines, (std::vector<std::string>{"ATH1", "ATH"}));
        ASSERT_EQ(peer.writes.size(), 2u);
        EXPECT_GE(peer.writes[1].ms - peer.writes[0].ms, c.heldAtLeastMs);
        EXPECT_EQ(modem.countRings().count, 1) << "the next call's RING was kept";
    }
}

}  // namespace
}  // namespace telomira::callstest
