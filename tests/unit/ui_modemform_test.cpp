// The "Modem Set Up" form on the virtual screen with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/modem_errors.h"
#include "core/control.h"
#include "ui/form_screen.h"
#include "ui/modem_settings_editor.h"
#include "unit/ui_fixture.h"

namespace telomira {
namespace {

using namespace telomira::testing;

// The frame strings are 62 columns wide and start at screen column 10, so a text at screen column
// c belongs at index c - 10.
const std::string top = "\xC9" + std::string(60, '\xCD') + "\xBB";
const std::string divider = "\xCC" + std::string(60, '\xCD') + "\xB9";
const std::string side = "\xBA" + std::string(60, ' ') + "\xBA";
const std::string rule = "\xBA" + std::string(60, '\xC4') + "\xBA";
const std::string bottom = "\xC8" + std::string(60, '\xCD') + "\xBC";

// Fields are numbered in Tab order: 1 to 4 are the speaker options, 5 and 6 the ports, 7 baud
// rate, 8 parity, 9 data bits, 10 stop bits, 11 protocol, 12 dialing speed and 13 the custom text.
class ModemForm : public UiTest {
protected:
    // From field 1 to field f by TAB (the values on the way are valid).
    void toField(int f) { press(tab, f - 1); }
};

TEST_F(ModemForm, DrawsTheFrameTextsFieldsAndCurrentValues) {
    // Speaker levels run from 5 for Off to 8 for High, so the level is the option's field number
    // plus 4. Level 8 therefore puts the mark on the fourth option.
    program.s.speakerLevel = 8;
    program.s.comPortNumber = 1;
    program.s.customModemInit = "&C1";
    // These checks run while the form waits for its first key. They cannot wait until run has
    // returned, because closing the form blanks rows 4 to 25, as the loop at the end confirms.
    probe([&] {
        EXPECT_EQ(text(3, 1, 80), std::string(80, ' '));
        EXPECT_EQ(attr(3, 1), 0x0E);
        EXPECT_EQ(text(4, 10, 62), top);
        std::string title = divider;
        title.replace(34 - 10, 14, " Modem Set Up ");
        EXPECT_EQ(text(5, 10, 62), title);
        EXPECT_EQ(attr(5, 34), 0x1F);
        EXPECT_EQ(text(6, 10, 62), divider);
        EXPECT_EQ(text(7, 14, 48), "Speaker:  ( ) Off  ( ) Low  ( ) Medium  (*) High");
        EXPECT_EQ(text(9, 17, 27), "Port:  (*) COM 1  ( ) COM 2");
        EXPECT_EQ(text(11, 10, 62), "\xBA Baud Rate:[1200 ] Parity:[N] Data Bits:[8] Stop Bits:[1]   \xBA");
        EXPECT_EQ(attr(11, 23), 0x1F);
        EXPECT_EQ(attr(11, 12), 0x1E);
        EXPECT_EQ(text(12, 10, 62), rule);
        EXPECT_EQ(text(13, 12, 21), "Modem Initialization:");
        EXPECT_EQ(text(15, 14, 41), "Call Progress Protocol (X1,X2,X3,X4):[X2]");
        EXPECT_EQ(text(17, 14, 40), "Dialing Speed (50-255 Miliseconds):[70 ]");
        EXPECT_EQ(text(19, 14, 40), "Custom:[&C1" + std::string(28, ' ') + "]");
        EXPECT_EQ(text(20, 10, 62), divider);
        EXPECT_EQ(text(21, 39, 27), "<ESC=CANCEL>     <ENTER=OK>");
        EXPECT_EQ(attr(21, 40), 0x1E);
        EXPECT_EQ(attr(21, 57), 0x1F);
        EXPECT_EQ(text(22, 10, 62), bottom);
        EXPECT_EQ(text(8, 10, 62), side);
        EXPECT_TRUE(program.screen.cursorVisible());
        EXPECT_EQ(program.screen.cursorRow(), 7);
        // Column 25 is the mark of speaker Off: the form opens on field 1 even though the stored
        // level marks High.
        EXPECT_EQ(program.screen.cursorColumn(), 25);
    });
    press(escape);
    run(editModemSettings);
    for (int row = 4; row <= 25; ++row) EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << "row " << row;
}

struct Rejection {
    int field;
    std::string typed;
    // The key that tries to leave the field and so sets off its validation. The rows vary it
    // because Tab, Enter and the arrows must all be stopped by a bad value.
    KeyEvent leave;
    std::string message;
};

class ModemFieldRejection : public ModemForm, public ::testing::WithParamInterface<Rejection> {};

TEST_P(ModemFieldRejection, ShowsTheMessageAndKeepsTheCursorInTheField) {
    const Rejection& c = GetParam();
    // A copy taken before the form runs, so that the checks at the end can tell that a rejected
    // value did not reach the settings.
    const State before = program.s;
    openChannel();
    toField(c.field);
    type(c.typed);
    press(c.leave);
    std::string errorLine;
    // Takes the string by reference and fills it during run, so the variable has to outlive that
    // call and is compared only afterwards.
    captureErrorLine(errorLine);
    type("z");  // any key ends the error line
    expectFieldNow(c.field, "after the error line");
    probe([&] { EXPECT_EQ(text(25, 1, 80), std::string(80, ' ')); });
    press(escape);
    run(editModemSettings);
    // The error line is compared over 75 columns. A message longer than that would wrap the
    // unsigned subtraction and ask for an enormous string.
    EXPECT_EQ(errorLine, c.message + std::string(75 - c.message.size(), ' '));
    EXPECT_EQ(program.screen.beepCount(), 1u);
    EXPECT_FALSE(settingsFile().has_value());
    EXPECT_EQ(program.s.parity, before.parity);
    EXPECT_EQ(program.s.callProgressCode, before.callProgressCode);
    EXPECT_EQ(program.s.dialSpeed, before.dialSpeed);
}

const std::string parityMessage = "Invalid Parity - Must be E,O or N....Press Any Key";
const std::string protocolMessage = "Invalid Protocol - Must be X1,X2,X3 or X4....Press Any Key";
const std::string speedMessage = "Invalid Dialing Speed - Must be 50 - 255....Press Any Key";

// 49 and 256 sit just outside the accepted dialing speeds, and X0 and X5 just outside the
// protocols. The blank and lettered speeds cover input that is no number at all, and "x " has a
// valid letter but no digit.
INSTANTIATE_TEST_SUITE_P(
    Messages, ModemFieldRejection,
    ::testing::Values(Rejection{8, "Q", tab, parityMessage}, Rejection{8, "1", enter, parityMessage},
                      Rejection{9, "6", tab, "Invalid Number of Data Bits - Must be 7 or 8....Press Any Key"},
                      Rejection{10, "3", right, "Invalid Number of Stop Bits - Must be 1 or 2....Press Any Key"},
                      Rejection{11, "X5", tab, protocolMessage}, Rejection{11, "X0", enter, protocolMessage},
                      Rejection{11, "Y2", up, protocolMessage}, Rejection{11, "x ", down, protocolMessage},
                      Rejection{12, "49", tab, speedMessage}, Rejection{12, "256", enter, speedMessage},
                      Rejection{12, "abc", down, speedMessage}, Rejection{12, "   ", tab, speedMessage}));

struct Acceptance {
    int field;
    std::string typed;
    // A pointer to the State member that the row is about, so one test body can check any string
    // setting through program.s.*c.setting.
    std::string State::*setting;
    std::string stored;
};

class ModemFieldAcceptance : public ModemForm, public ::testing::WithParamInterface<Acceptance> {};

// Enter is pressed inside the edited field, so that field has to be validated and corrected on
// confirming, without a move to another field first.
TEST_P(ModemFieldAcceptance, EnterValidatesCorrectsAndStores) {
    const Acceptance& c = GetParam();
    openChannel();
    toField(c.field);
    type(c.typed);
    press(enter);
    run(editModemSettings);
    EXPECT_EQ(program.s.*c.setting, c.stored);
    EXPECT_EQ(program.screen.beepCount(), 0u);
    EXPECT_TRUE(settingsFile().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Values, ModemFieldAcceptance,
    ::testing::Values(Acceptance{8, "e", &State::parity, "E"}, Acceptance{8, "o", &State::parity, "O"},
                      Acceptance{8, "N", &State::parity, "N"}, Acceptance{9, "7", &State::dataBits, "7"},
                      Acceptance{10, "2", &State::stopBits, "2"}, Acceptance{11, "x3", &State::callProgressCode, "X3"},
                      Acceptance{11, "X1", &State::callProgressCode, "X1"},
                      Acceptance{12, "50", &State::dialSpeed, "50 "}, Acceptance{12, "255", &State::dialSpeed, "255"},
                      Acceptance{12, " 70", &State::dialSpeed, " 70"}, Acceptance{7, " 2400", &State::baudRate, "2400"},
                      Acceptance{13, " AT&C1", &State::customModemInit, " AT&C1"}));

// The correction to a capital E changes the screen alone. Since Escape follows, the stored parity
// must still be N.
TEST_F(ModemForm, TabCorrectsALowerCaseParityOnTheScreenAndMovesOn) {
    toField(8);
    type("e");
    press(tab);
    probe([&] { EXPECT_EQ(text(11, 38, 1), "E"); });
    expectFieldNow(9, "after TAB from the parity");
    press(escape);
    run(editModemSettings);
    EXPECT_EQ(program.s.parity, "N");
}

// One walk through the form: the keys to press from field 1, the field they must end in, and the
// text shown when they do not.
struct Move {
    std::vector<KeyEvent> keys;
    int field;
    const char* what;
};

class ModemFormMovement : public ModemForm, public ::testing::WithParamInterface<Move> {};

TEST_P(ModemFormMovement, ReachesTheField) {
    for (const auto& k : GetParam().keys) press(k);
    expectFieldNow(GetParam().field, GetParam().what);
    press(escape);
    run(editModemSettings);
}

// The form opens on field 1, so n tabs lead to field n + 1, and 13 tabs wrap round to field 1. The
// extra keys are pressed from there.
std::vector<KeyEvent> tabsThen(int n, std::vector<KeyEvent> more) {
    std::vector<KeyEvent> keys(static_cast<std::size_t>(n), tab);
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

INSTANTIATE_TEST_SUITE_P(Rules, ModemFormMovement,
                         ::testing::Values(Move{{up}, 13, "Up from speaker Off goes to Custom"},
                                           Move{tabsThen(12, {down}), 1, "Down from Custom goes to speaker Off"},
                                           Move{{right, down}, 5, "Down from Low goes to COM 1"},
                                           Move{{right, right, right, down}, 5, "Down from High goes to COM 1"},
                                           Move{{down, down}, 7, "Down from the port row goes to the baud rate"},
                                           Move{tabsThen(13, {}), 1, "TAB from Custom wraps to the first field"},
                                           Move{{backspace}, 13, "Backspace on the first option wraps to Custom"},
                                           Move{tabsThen(5, {up}), 4, "Up from COM 2 goes to the last speaker option"},
                                           Move{tabsThen(10, {up}), 10, "Up from the protocol goes to the stop bits"}));

// The parameter is the key that marks the option under the cursor.
class ModemSpeakerSelection : public ModemForm, public ::testing::WithParamInterface<std::string> {};

TEST_P(ModemSpeakerSelection, SelectsTheOptionOfItsGroupOnly) {
    openChannel();
    // Two steps right lead from Off to Medium, field 3. The key "8" selects it like a blank or a
    // star does: the result is level 7, so the digit is not read as a level.
    keys({right, right});
    type(GetParam());
    probe([&] {
        // Columns 25, 34, 43 and 55 hold the four speaker marks. The star has to leave Low, the
        // level the form opened with, and appear on Medium alone.
        EXPECT_EQ(text(7, 25, 1) + text(7, 34, 1) + text(7, 43, 1) + text(7, 55, 1), "  * ");
        EXPECT_EQ(text(9, 36, 1), "*");  // the port group keeps COM 2
    });
    press(enter);
    run(editModemSettings);
    EXPECT_EQ(program.s.speakerLevel, 7);
    EXPECT_EQ(program.s.comPortNumber, 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, ModemSpeakerSelection, ::testing::Values(" ", "*", "8"));

TEST_F(ModemForm, OtherKeysOnAnOptionChangeNothing) {
    openChannel();
    type("xq9");
    press(enter);
    run(editModemSettings);
    // Level 6, speaker Low, is the default. The cursor stands on Off, so accepting one of these
    // keys would have changed it to 5.
    EXPECT_EQ(program.s.speakerLevel, 6);
}

TEST_F(ModemForm, EnterStoresEverySettingWritesTheFileAndReopensTheModem) {
    openChannel();
    keys({right, right, right});
    type(" ");  // speaker High
    press(down);
    type(" ");  // COM 1
    press(down);
    type(" 2400");  // baud rate, with a leading blank
    press(down);    // to the protocol
    type("X4");
    keys({down, down});  // past the dialing speed to Custom
    type("&C1");
    press(enter);
    run(editModemSettings);

    const State& s = program.s;
    EXPECT_EQ(s.speakerLevel, 8);
    EXPECT_EQ(s.comPortNumber, 1);
    EXPECT_EQ(s.comPort, "COM1:");
    EXPECT_EQ(s.baudRate, "2400");
    EXPECT_EQ(s.callProgressCode, "X4");
    EXPECT_EQ(s.dialSpeed, "70 ");  // the three columns as shown
    EXPECT_EQ(s.customModemInit, "&C1");
    EXPECT_EQ(s.comOpenString, "COM1:2400,N,8,1");
    EXPECT_EQ(settingsLine(1), "\"2400\",\"N\",\"8\",\"1\"");
    EXPECT_EQ(settingsLine(7), "1,\"COM1:\",\"X4\",\"70 \",\"&C1\"");
    EXPECT_EQ(settingsLine(8), "1,40,25,8,2");
    ASSERT_EQ(sim.serial.openedWith.size(), 2u);
    EXPECT_EQ(sim.serial.openedWith.back(), "COM1:2400,N,8,1");
    EXPECT_TRUE(lineModem.isOpen());
    // The custom text goes on a line of its own after the initialisation line.
    ASSERT_GE(modem.lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(modem.lines.end() - 2, modem.lines.end()),
              (std::vector<std::string>{"ATV0E0X4M1L3S7=15S11=70 ", "AT&C1"}));
    EXPECT_EQ(lineModem.armed(), ErrorWindow::modemError);
    for (int row = 4; row <= 25; ++row) EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << "row " << row;
}

// 115200 baud, common for USB modems, is wider than the 5-column field: it
// is drawn cut to the field, inside its brackets, and kept whole when the
// form is confirmed without touching it.
class ModemWideBaudRate : public ModemForm, public ::testing::WithParamInterface<bool> {};

TEST_P(ModemWideBaudRate, IsKeptWholeUnlessItIsChanged) {
    const bool retyped = GetParam();
    program.s.baudRate = "115200";
    // 40 characters are more than the 31 columns of the custom field, so this value has to survive
    // the drawing cut in both runs, whether or not the baud rate is retyped.
    program.s.customModemInit = std::string(40, 'C');
    openChannel();
    probe([&] {
        EXPECT_EQ(text(11, 22, 7), "[11520]");
        EXPECT_EQ(text(19, 21, 33), "[" + std::string(31, 'C') + "]");
        EXPECT_EQ(text(19, 71, 1), "\xBA");
    });
    // Changes another field, so that the form has something new to store while the wide values
    // stay untouched.
    type(" ");  // speaker Off
    if (retyped) {
        toField(7);
        // Five digits cover the whole field. The stored value must be exactly these, without the
        // hidden sixth digit of 115200 left at the end.
        type("57600");
    }
    press(enter);
    run(editModemSettings);
    const std::string baud = retyped ? "57600" : "115200";
    EXPECT_EQ(program.s.baudRate, baud);
    EXPECT_EQ(program.s.customModemInit, std::string(40, 'C'));
    EXPECT_EQ(program.s.speakerLevel, 5);
    EXPECT_EQ(settingsLine(1), "\"" + baud + "\",\"N\",\"8\",\"1\"");
    EXPECT_EQ(sim.serial.openedWith.back(), "COM2:" + baud + ",N,8,1");
}

INSTANTIATE_TEST_SUITE_P(UntouchedAndRetyped, ModemWideBaudRate, ::testing::Bool());

TEST_F(ModemForm, OpenedByTheModemErrorHandlingItSavesWithoutReopening) {
    press(ScriptedKeys::functionKey(1));  // the not-responding dialog: set modem
    type(" ");                            // speaker Off
    press(enter);
    sim.waiter.endMs = nextKeyMs + 60'000;
    EXPECT_THROW(handleModemError(station, 5), RestartProgram);
    EXPECT_EQ(program.s.speakerLevel, 5);
    EXPECT_EQ(settingsLine(8), "1,40,25,5,2");
    EXPECT_TRUE(sim.serial.openedWith.empty());
    EXPECT_FALSE(lineModem.isOpen());
    EXPECT_TRUE(modem.lines.empty());
    EXPECT_EQ(lineModem.armed(), ErrorWindow::none);
}

TEST_F(ModemForm, EscapeLeavesEverySettingTheFileAndTheModemAlone) {
    openChannel();
    type(" ");  // speaker Off
    press(down);
    type(" ");  // COM 1
    press(down);
    type("9600");
    press(escape);
    run(editModemSettings);
    const State defaults;
    EXPECT_EQ(program.s.speakerLevel, defaults.speakerLevel);
    EXPECT_EQ(program.s.comPortNumber, defaults.comPortNumber);
    EXPECT_EQ(program.s.baudRate, defaults.baudRate);
    EXPECT_EQ(program.s.comOpenString, defaults.comOpenString);
    EXPECT_FALSE(settingsFile().has_value());
    EXPECT_EQ(sim.serial.openedWith.size(), 1u);
    EXPECT_TRUE(modem.lines.empty());
    EXPECT_EQ(lineModem.armed(), ErrorWindow::none);
}

TEST_F(ModemForm, F10EndsTheProgramWithoutSavingTheForm) {
    openChannel();
    type(" ");  // speaker Off, never confirmed
    press(ScriptedKeys::functionKey(10));
    EXPECT_THROW(run(editModemSettings), ExitProgram);
    EXPECT_EQ(program.s.speakerLevel, 6);
    // startupDone keeps its default here. The F10 test of the phone number editor sets it to 1 and
    // expects the exit sequence to write this file.
    EXPECT_FALSE(settingsFile().has_value());
    EXPECT_TRUE(modem.lines.empty());
}

struct UnstorableCase {
    int field;
    std::string typed;
    std::string refused;
    std::string_view message;
};

class ModemUnstorableKey : public ModemForm, public ::testing::WithParamInterface<UnstorableCase> {};

TEST_P(ModemUnstorableKey, IsRefusedInTheTextsThatGoToTheSettingsFile) {
    const UnstorableCase& c = GetParam();
    openChannel();
    toField(c.field);
    type(c.typed);
    // Typed right after accepted text, so the refusal must leave that text and the field as they
    // are. The next key just ends the error line and is not entered.
    type(c.refused);
    std::string errorLine;
    captureErrorLine(errorLine);
    type("z");
    expectFieldNow(c.field, "after the refused key");
    press(enter);
    run(editModemSettings);
    const std::string message(c.message);
    EXPECT_EQ(errorLine, message + std::string(75 - message.size(), ' '));
    // Covers fields 7 and 13. A case for another field needs its own setting here, or it would be
    // checked against the custom text.
    const std::string stored = c.field == 7 ? program.s.baudRate : program.s.customModemInit;
    EXPECT_EQ(stored.find(c.refused), std::string::npos) << stored;
    // Only the first two characters are compared because typing overwrites: 96 typed over the
    // default 1200 leaves 9600 in the baud rate.
    EXPECT_EQ(stored.substr(0, 2), c.typed);
}

// Ctrl-U and Ctrl-K typed into the custom commands would reach every
// initialisation line.
INSTANTIATE_TEST_SUITE_P(BaudAndCustom, ModemUnstorableKey,
                         ::testing::Values(UnstorableCase{7, "96", "\"", doubleQuoteMessage},
                                           UnstorableCase{13, "AT", "\"", doubleQuoteMessage},
                                           UnstorableCase{13, "AT", "\x15", controlCharacterMessage},
                                           UnstorableCase{7, "96", "\x0b", controlCharacterMessage}));

}  // namespace
}  // namespace telomira
