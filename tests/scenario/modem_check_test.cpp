/*
 * Drives the start-up modem check, the dialog it shows on failure and the modem error handling in
 * simulated time. The calls under test block until they end, so keys, modem answers and screen
 * probes are scheduled first; a probe runs in the middle of the call and stores what it sees for
 * later comparison. A check round opens the channel, sends ATV0 and judges what arrived when two
 * seconds are over; a failed round leads to the dialog. The dialog's choice then leads to another
 * round, the settings form, or an exception that restarts or ends the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/modem_errors.h"
#include "core/control.h"
#include "core/program.h"
#include "modem/modem_commands.h"
#include "scenario/modem_script_peer.h"
#include "sim/sim_platform.h"
#include "ui/modem_dialog.h"

namespace telomira {
namespace {

// The start-up check against a scripted modem, its channel not yet open.
struct ModemCheck : modemtest::ScriptedModem {
    // Answers "ATV0" with these bytes after a delay.
    void answerCheck(const std::string& bytes, std::int64_t delayMs) {
        // The bytes and the delay are captured by value because the handler stays in the peer
        // after this method returns. A later call replaces the handler, so a test can change the
        // modem's behaviour between rounds. Lines other than ATV0 get no answer.
        peer.onLine = [this, bytes, delayMs](const std::string& line, std::int64_t t) {
            if (line == "ATV0") peer.sendAt(t + delayMs, bytes);
        };
    }
};

TEST_F(ModemCheck, PassesOnZeroWithinThePauseWhateverTheEchoOrFraming) {
    // A bare reply, one after an echo, one framed by CR LF, and both together. The echo arrives as
    // an item of its own, so the check has to read on past it to the "0".
    const std::string answers[] = {"0\r", "ATV0\r0\r", "\r\n0\r\n", "ATV0\r\n\r\n0\r\n"};
    for (const std::string& bytes : answers) {
        // Each round starts with a closed channel and an empty record; otherwise the bytes of
        // earlier rounds would spoil the comparison with a single "ATV0\r" below.
        modem.closeModemChannel();
        peer.received.clear();
        answerCheck(bytes, 300);
        checkModem(station);
        EXPECT_EQ(p.s.modemLine, "0") << ::testing::PrintToString(bytes);
        EXPECT_EQ(modem.armed(), ErrorWindow::none);
        EXPECT_TRUE(modem.isOpen());
        EXPECT_EQ(peer.received, "ATV0\r");
    }
    EXPECT_EQ(sim.serial.openedWith.back(), "COM2:1200,N,8,1");
    EXPECT_EQ(p.screen.text(14, 34, 14), "Checking Modem");
    // The mask keeps only the foreground half of the attribute, so the background is not tested
    // here.
    EXPECT_EQ(p.screen.attributeAt(14, 34) & 0x0F, 15);
    EXPECT_EQ(p.screen.beepCount(), 0u);
}

TEST_F(ModemCheck, ALateZeroFailsAndEnterRunsTheCheckAgain) {
    answerCheck("0\r", 2500);  // after the 2-second pause
    // The first round gives up at 2000 ms, so this probe sees the dialog before the late answer is
    // due at 2500 ms.
    sim.waiter.at(start + 2100, [&] {
        EXPECT_EQ(p.screen.text(6, 27, 28), "The Modem is not responding!");
        EXPECT_FALSE(modem.isOpen());
        answerCheck("0\r", 100);  // the modem recovers before the second round
    });
    // ENTER comes after the handler was replaced at 2100 ms, so the second ATV0 is answered within
    // 100 ms. Two connections and one beep then show that the channel was opened anew and the
    // dialog came up once.
    sim.keys.at(start + 3000, ScriptedKeys::enter());
    checkModem(station);
    EXPECT_EQ(peer.lines, (std::vector<std::string>{"ATV0", "ATV0"}));
    EXPECT_EQ(peer.connections.size(), 2u);
    EXPECT_EQ(p.screen.beepCount(), 1u);
    EXPECT_EQ(modem.armed(), ErrorWindow::none);
}

TEST_F(ModemCheck, OtherItemsThanZeroFail) {
    answerCheck("ATV0\r4\r", 100);
    sim.keys.at(start + 2500, ScriptedKeys::escape());
    EXPECT_THROW(checkModem(station), ExitProgram);
    EXPECT_EQ(p.s.dialogChoice, 3);
    EXPECT_EQ(p.s.modemLine, "4");
}

TEST_F(ModemCheck, TheDialogSaysWhichDeviceWasTriedAndWhatCameInstead) {
    struct Case {
        std::string answer;             // to ATV0; "" = nothing
        std::vector<std::string> rows;  // of the problem, each centred from row 12
    };
    // The first message needs two rows: up to "the" it is 75 characters, and " port?" would make
    // it 81 on an 80-column screen. In the last case the bell shows as "?", although the reply
    // filter would have dropped it from modemLine, so the message has to be made from the
    // unfiltered item.
    const Case cases[] = {
        {"",
         {"serial device /dev/ttyS1: no answer to ATV0; is another program reading the",
          "port? (fuser -v /dev/ttyS1)"}},
        {"ATV0\r4\r", {"serial device /dev/ttyS1: answered \"4\" to ATV0, not \"0\""}},
        {"\x07OK\x1b\r", {"serial device /dev/ttyS1: answered \"?OK?\" to ATV0, not \"0\""}},
    };
    for (const Case& c : cases) {
        // Removes the answer of the case before; without this a case with an empty answer would
        // not be silent.
        peer.onLine = nullptr;
        if (!c.answer.empty()) answerCheck(c.answer, 100);
        std::vector<std::string> shown;
        std::uint8_t colours = 0;
        // Counted from the present time, as the clock runs on from case to case: 2000 ms for the
        // check and 500 ms more to be well inside the dialog.
        const std::int64_t inDialog = p.nowMs() + 2500;
        const std::size_t left = (80 - c.rows[0].size()) / 2;
        sim.waiter.at(inDialog, [&] {
            // Reads one row more than the text has, to show that nothing is written below it.
            for (int row = 12; row < 12 + static_cast<int>(c.rows.size()) + 1; ++row)
                shown.push_back(p.screen.text(row));
            // The offset counts from 0 and screen columns from 1. A row of 75 characters has 2
            // blanks before it, so its first character is in column 3.
            colours = p.screen.attributeAt(12, static_cast<int>(left) + 1);
        });
        sim.keys.at(inDialog + 100, ScriptedKeys::escape());
        EXPECT_THROW(checkModem(station), ExitProgram);
        std::vector<std::string> expected;
        for (const std::string& row : c.rows) {
            // The division rounds down, so an odd blank goes to the right: 75 characters get 2
            // blanks on the left and 3 on the right.
            const std::size_t at = (80 - row.size()) / 2;
            expected.push_back(std::string(at, ' ') + row + std::string(80 - at - row.size(), ' '));
        }
        expected.push_back(std::string(80, ' '));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(colours, 0x0B);  // 11 on 0
    }
}

TEST_F(ModemCheck, AModemThatComesLaterIsFoundWithoutAKey) {
    // Nothing answers for the first 40 seconds; the dialog checks again by
    // itself every 30 seconds.
    sim.waiter.at(start + 40'000, [&] { answerCheck("0\r", 100); });
    checkModem(station);
    EXPECT_EQ(p.s.modemLine, "0");
    // Rounds start at about 0, 32 and 64 seconds. The modem begins to answer at 40 seconds, while
    // the second dialog is up, so the third ATV0 is the first to succeed.
    EXPECT_EQ(peer.lines, (std::vector<std::string>{"ATV0", "ATV0", "ATV0"}));
    EXPECT_EQ(p.screen.beepCount(), 2u);
    // Two rounds of the 2-second check and of the 30 seconds, then the third.
    EXPECT_GE(p.nowMs() - start, 2 * (2000 + modemRecheckAfterMs) + 2000);
    EXPECT_LT(p.nowMs() - start, 2 * (2000 + modemRecheckAfterMs) + 3000);
}

TEST_F(ModemCheck, AChannelThatCannotBeOpenedShowsTheDialogAndEnterRestarts) {
    // The letter in the speed makes the open itself fail. No ATV0 is sent and no two-second pause
    // passes, so the dialog is already up for the key at 500 ms.
    p.s.baudRate = "12X0";
    sim.keys.at(start + 500, ScriptedKeys::enter());
    // After a failed open ENTER restarts the program, whereas after a missing answer it only runs
    // another round.
    EXPECT_THROW(checkModem(station), RestartProgram);
    EXPECT_EQ(p.s.dialogChoice, 1);
    EXPECT_EQ(p.s.modemErrorCode, 0);
    EXPECT_TRUE(peer.received.empty());
}

TEST_F(ModemCheck, AChannelLeftOpenByTheSettingsEditorIsReopenedNotAnError) {
    answerCheck("0\r", 100);
    p.s.comOpenString = "COM2:2400,N,8,1";
    modem.openModemChannel();
    // The channel is open at 2400 while the settings now say 9600. The check must build the device
    // string again before it opens, or the old speed would stay in use.
    p.s.baudRate = "9600";
    checkModem(station);
    EXPECT_EQ(sim.serial.openedWith.back(), "COM2:9600,N,8,1");
    EXPECT_EQ(p.screen.beepCount(), 0u);
}

TEST_F(ModemCheck, F1InTheDialogOpensTheModemSettingsBeforeTheNextRound) {
    // Modem silent: F1, then ESC leaves the form unchanged, the check runs
    // again; the second dialog is answered with ESC.
    sim.keys.at(start + 2500, ScriptedKeys::functionKey(1));
    // Closes the form at 3000 ms. The second round then lasts until 5000 ms, so the ESC at 6000 ms
    // meets the second dialog and not the form.
    sim.keys.at(start + 3000, ScriptedKeys::escape());
    sim.keys.at(start + 6000, ScriptedKeys::escape());
    std::string formTitle;
    sim.waiter.at(start + 2800, [&] { formTitle = p.screen.text(5, 34, 14); });
    EXPECT_THROW(checkModem(station), ExitProgram);
    EXPECT_EQ(formTitle, " Modem Set Up ");
    EXPECT_EQ(peer.lines.size(), 2u);
    EXPECT_EQ(p.screen.beepCount(), 2u);
}

// Calls the dialog directly, without a check round before it, so times count from the dialog's own
// start.
struct NotRespondingDialog : ModemCheck {};

TEST_F(NotRespondingDialog, ShowsItsFrameTextsAndColoursAndLeavesTheChannelToTheCaller) {
    buildComOpenString(p.s);
    modem.openModemChannel();
    sim.waiter.at(start + 100, [&] {
        const Screen& screen = p.screen;
        // Double-line box characters of code page 437: corners in rows 5 and 11, joints in rows 7
        // and 9 where the dividing lines meet the sides, at columns 15 and 66.
        EXPECT_EQ(screen.charAt(5, 15), 0xC9);
        EXPECT_EQ(screen.charAt(5, 66), 0xBB);
        EXPECT_EQ(screen.charAt(7, 15), 0xCC);
        EXPECT_EQ(screen.charAt(9, 15), 0xCC);
        EXPECT_EQ(screen.charAt(9, 66), 0xB9);
        EXPECT_EQ(screen.charAt(8, 15), 0xBA);
        EXPECT_EQ(screen.charAt(11, 15), 0xC8);
        EXPECT_EQ(screen.charAt(11, 66), 0xBC);
        EXPECT_EQ(screen.text(6, 27, 28), "The Modem is not responding!");
        EXPECT_EQ(screen.text(8, 20, 42), "Please Check power and setup and try again");
        EXPECT_EQ(screen.text(10, 18, 44), "<ESC=Cancel>    <F1=Set Modem>    <ENTER=OK>");
        EXPECT_EQ(screen.attributeAt(6, 27), 0x1F);   // 15 on 1
        // The key line starts in column 18 and "<ENTER=OK>" 34 characters later, so column 52
        // holds the "<" and column 53 the first highlighted letter checked.
        EXPECT_EQ(screen.attributeAt(10, 53), 0x1F);  // ENTER=OK
        EXPECT_EQ(screen.attributeAt(10, 18), 0x1E);  // 14 on 1
        EXPECT_EQ(screen.attributeAt(8, 20), 0x1E);
        // "Please Check " takes columns 20 to 32, so the highlighted words fill 33 to 47 and the
        // normal colour is back at 48.
        EXPECT_EQ(screen.attributeAt(8, 33), 0x1B);  // "power and setup" 11 on 1
        EXPECT_EQ(screen.attributeAt(8, 48), 0x1E);
        EXPECT_EQ(screen.attributeAt(3, 1), 0x0E);  // rows 3-4 cleared 14 on 0
        EXPECT_FALSE(screen.cursorVisible());
        EXPECT_TRUE(modem.isOpen()) << "the check and the error handling close it";
        EXPECT_EQ(p.s.dialogChoice, 0);
    });
    sim.keys.at(start + 200, ScriptedKeys::enter());
    EXPECT_EQ(modemNotRespondingDialog(p), 1);
    EXPECT_EQ(p.screen.beepCount(), 1u);
    EXPECT_EQ(p.screen.text(6, 27, 28), std::string(28, ' '));
}

TEST_F(NotRespondingDialog, ChecksAgainByItselfThirtySecondsAfterTheLastKey) {
    // An ignored key puts the check off; then nothing for 30 seconds is ENTER.
    sim.keys.at(start + 20'000, KeyEvent{"a"});
    EXPECT_EQ(modemNotRespondingDialog(p), 1);
    // The wait starts anew at the ignored key: the dialog ends at 50 seconds, not at 30.
    EXPECT_EQ(p.nowMs(), start + 20'000 + modemRecheckAfterMs);
    EXPECT_EQ(p.s.dialogChoice, 1);
}

TEST_F(NotRespondingDialog, AProblemLongerThanARowGoesOnBelowBrokenAtABlank) {
    const auto centred = [](const std::string& text) {
        const std::size_t left = (80 - text.size()) / 2;
        return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
    };
    // With "serial device " before it and the colon after it, this path makes a row of exactly 80
    // characters (14 + 65 + 1), the longest that fits without a cut.
    const std::string byId = "/dev/serial/by-id/usb-Example_Modem_Co_Fast_Modem_0123456789-if00";
    const std::string reason = "Permission denied (is the user in the dialout group?)";
    const std::string endless(100, 'x');  // a path without a blank is cut
    struct Case {
        std::string problem;
        std::vector<std::string> rows;  // rows 12 on
    };
    // The final empty row of each case checks that the text ends there. The 100-character path
    // starts on a row of its own and is cut into 80 and 20.
    const Case cases[] = {
        {"serial device " + byId + ": " + reason, {"serial device " + byId + ":", reason, ""}},
        {"serial device " + endless, {"serial device", endless.substr(0, 80), endless.substr(80), ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        sim.waiter.at(p.nowMs() + 100, [&] {
            for (std::size_t i = 0; i < c.rows.size(); ++i) shown.push_back(p.screen.text(12 + static_cast<int>(i)));
        });
        sim.keys.at(p.nowMs() + 200, ScriptedKeys::enter());
        modemNotRespondingDialog(p, c.problem);
        std::vector<std::string> wanted;
        for (const std::string& row : c.rows) wanted.push_back(centred(row));
        EXPECT_EQ(shown, wanted);
        EXPECT_EQ(p.screen.text(12), std::string(80, ' ')) << "cleared with the dialog";
    }
}

TEST_F(NotRespondingDialog, OnlyEnterF1AndEscEndItAndTheMenuTrapsComeBack) {
    struct Case {
        KeyEvent key;
        int choice;
    };
    const Case ends[] = {{ScriptedKeys::enter(), 1}, {ScriptedKeys::functionKey(1), 2}, {ScriptedKeys::escape(), 3}};
    int menuRuns = 0;
    for (int t = 1; t <= 5; ++t) {
        // The handlers only count. F1, F2, F3 and F5 are pressed below while their traps were on
        // before the dialog, so a count of zero shows that the dialog holds the traps back.
        p.keyTraps.setHandler(t, [&] { ++menuRuns; });
        p.keyTraps.trapOn(t);
    }
    p.keyTraps.trapOff(4);  // a trap that was off stays off
    for (const Case& c : ends) {
        for (const KeyEvent& ignored :
             {KeyEvent{"a"}, KeyEvent{"Q"}, KeyEvent{" "}, ScriptedKeys::tab(), ScriptedKeys::backspace(),
              ScriptedKeys::up(), ScriptedKeys::left(), ScriptedKeys::functionKey(2), ScriptedKeys::functionKey(3),
              ScriptedKeys::functionKey(5), ScriptedKeys::functionKey(9)})
            sim.keys.press(ignored);
        // The ending key is queued behind the ignored ones. If one of those ended the dialog, the
        // choice would differ or keys would be left over.
        sim.keys.press(c.key);
        EXPECT_EQ(modemNotRespondingDialog(p), c.choice);
        EXPECT_EQ(p.s.dialogChoice, c.choice);
        EXPECT_TRUE(sim.keys.empty());
    }
    EXPECT_EQ(menuRuns, 0);
    for (int t : {1, 2, 3, 5}) EXPECT_TRUE(p.keyTraps.isOn(t)) << t;
    EXPECT_FALSE(p.keyTraps.isOn(4));
}

TEST_F(ModemCheck, ModemErrorHandlingRestartsQuitsOrEditsFirst) {
    buildComOpenString(p.s);
    modem.openModemChannel();
    // Starts as true, so the check below also fails if the probe did not run.
    bool openInDialog = true;
    sim.waiter.at(p.nowMs() + 100, [&] { openInDialog = modem.isOpen(); });
    sim.keys.at(p.nowMs() + 200, ScriptedKeys::enter());
    EXPECT_THROW(handleModemError(station, 5), RestartProgram);
    EXPECT_EQ(p.s.modemErrorCode, 0);
    EXPECT_FALSE(openInDialog) << "the channel is closed while the dialog is up";

    sim.keys.press(ScriptedKeys::escape());
    EXPECT_THROW(handleModemError(station, 5), ExitProgram);

    // F1: the modem settings form opens while the error code is set (so it
    // saves without reopening), then the restart.
    Int codeInForm = 0;
    sim.keys.press(ScriptedKeys::functionKey(1));
    // F1 is already waiting when the dialog opens, so the form is up long before this moment; the
    // ESC 100 ms later closes it.
    const std::int64_t inForm = p.nowMs() + 1000;
    sim.waiter.at(inForm, [&] { codeInForm = p.s.modemErrorCode; });
    sim.keys.at(inForm + 100, ScriptedKeys::escape());
    // Even with 0 passed in, the code seen from the form must not be 0, since the form goes by it
    // when it saves. It is back to 0 once the restart is thrown.
    EXPECT_THROW(handleModemError(station, 0), RestartProgram);
    EXPECT_NE(codeInForm, 0);
    EXPECT_EQ(p.s.modemErrorCode, 0);
    EXPECT_TRUE(sim.keys.empty());
}

}  // namespace
}  // namespace telomira
