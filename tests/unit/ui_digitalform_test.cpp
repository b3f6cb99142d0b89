// The " Message Set Up " form (the digital message) on the virtual screen
// with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control.h"
#include "ui/digital_message_editor.h"
#include "ui/form_screen.h"
#include "unit/ui_fixture.h"

namespace telomira {
namespace {

using namespace telomira::testing;

// Scripts the digital message editor and compares the screen, the stored state, the settings file
// and the modem lines with what the keys should give. Keys and probes are queued first and played
// when run opens the form, so presets in the state must come before run. The fields are numbered 1
// to 15 from top to bottom, and whether TAB stops at field 2, the private code, depends on the box
// in field 1. Edits stay in the form until Enter; Escape and F10 drop them.
class DigitalForm : public UiTest {
protected:
    // From field 1 by TAB, with Private Code off (field 2 is passed over).
    void toField(int f) { press(tab, f == 1 ? 0 : f - 2); }
    // The 16 columns between the brackets, trailing blanks included, so expected texts must be
    // padded to that width.
    std::string privateCodeShown() const { return text(9, 33, 16); }
    std::string timeAndPauseMarks() const { return text(13, 15, 1) + text(14, 15, 1); }
};

TEST_F(DigitalForm, DrawsTheFormWithTheCurrentSettings) {
    probe([&] {
        EXPECT_EQ(text(4, 10, 62), "\xC9" + std::string(60, '\xCD') + "\xBB");
        EXPECT_EQ(text(5, 32, 16), " Message Set Up ");
        EXPECT_EQ(attr(5, 32), 0x1F);
        EXPECT_EQ(text(6, 17, 37), "After Dialing, Telomira will send the");
        EXPECT_EQ(attr(6, 17), 0x1B);
        EXPECT_EQ(text(7, 14, 51), "selected information, in order - from top to bottom");
        EXPECT_EQ(text(8, 10, 62), "\xCC" + std::string(60, '\xCD') + "\xB9");
        // With the box off the code is drawn blank although the state holds one by default; a
        // later test turns the box on and sees it.
        EXPECT_EQ(text(9, 14, 36), "[ ] Private Code  [" + std::string(16, ' ') + "]");
        for (int row : {10, 12, 15, 17}) EXPECT_EQ(text(row, 10, 62), "\xBA" + std::string(60, '\xC4') + "\xBA");
        EXPECT_EQ(text(11, 14, 54), "[X] Call Number      (*) Digital  ( ) Tones - Code:[3]");
        EXPECT_EQ(text(13, 14, 33), "[X] Time of Call - (Digital Only)");
        EXPECT_EQ(text(14, 14, 24), "[ ] Pause in Seconds:[3]");
        EXPECT_EQ(text(16, 14, 54), "[X] Number of Rings  (*) Digital  ( ) Tones - Code:[7]");
        EXPECT_EQ(text(18, 14, 42), "[X] Terminate with `#' (for Pager Service)");
        EXPECT_EQ(text(19, 14, 38), "[X] Pager Service supports `*' as Dash");
        EXPECT_EQ(text(20, 10, 62), "\xCC" + std::string(60, '\xCD') + "\xB9");
        EXPECT_EQ(text(21, 39, 27), "<ESC=CANCEL>     <ENTER=OK>");
        EXPECT_EQ(text(22, 10, 62), "\xC8" + std::string(60, '\xCD') + "\xBC");
        // Column 15 is the mark inside the brackets that open in column 14.
        EXPECT_EQ(attr(11, 15), 0x1F);
    });
    press(escape);
    run(editDigitalMessage);
}

// Flags are 2 for on and 1 for off. The pairs use other numbers: 6 is Digital and 7 Tones for the
// call number, 11 and 12 the same for the rings.
TEST_F(DigitalForm, ShowsTheStoredCodeAndTheToneChoices) {
    program.s.sendPrivateCode = 2;
    program.s.privateCode = "55 12";
    program.s.callNumberMode = 7;
    program.s.ringCountMode = 12;
    program.s.pauseSeconds = 12;  // the last digit is shown
    probe([&] {
        EXPECT_EQ(text(9, 15, 1), "X");
        EXPECT_EQ(privateCodeShown(), "55 12           ");
        EXPECT_EQ(text(11, 36, 1) + text(11, 49, 1), " *");
        EXPECT_EQ(text(16, 36, 1) + text(16, 49, 1), " *");
        EXPECT_EQ(text(14, 36, 1), "2");
    });
    press(escape);
    run(editDigitalMessage);
}

// The keys are pressed from field 1, where the form opens, and field is where the cursor should
// then be.
struct Move {
    bool privateCodeOn;
    std::vector<KeyEvent> keys;
    int field;
    const char* what;
};

class DigitalMovement : public DigitalForm, public ::testing::WithParamInterface<Move> {};

TEST_P(DigitalMovement, ReachesTheField) {
    if (GetParam().privateCodeOn) program.s.sendPrivateCode = 2;
    for (const auto& k : GetParam().keys) press(k);
    expectFieldNow(GetParam().field, GetParam().what);
    press(escape);
    run(editDigitalMessage);
}

// With the code off, four TABs go 1, 3, 4, 5, 6; Backspace then gives 5 and Right gives 7. The
// skip of field 2 holds for steps along the field order in both directions, but not for moves by
// rows.
INSTANTIATE_TEST_SUITE_P(
    Rules, DigitalMovement,
    ::testing::Values(Move{false, {tab}, 3, "TAB from Private Code passes over the code"},
                      Move{false, {right}, 3, "Right from Private Code passes over the code"},
                      Move{false, {tab, backspace}, 1, "Backspace from Call Number passes over the code"},
                      Move{false, {tab, left}, 1, "Left from Call Number passes over the code"},
                      Move{false, {tab, up}, 2, "Up is not subject to the skip"},
                      Move{false, {backspace}, 15, "Backspace on the first field wraps"},
                      Move{true, {tab}, 2, "TAB with Private Code on enters the code"},
                      Move{true, {tab, tab, backspace}, 2, "Backspace from Call Number to the code"},
                      Move{true, {tab, tab, tab, tab, tab}, 6, "TAB through the call number row"},
                      Move{false, {tab, tab, tab, tab, backspace}, 5, "Backspace on a one-digit field"},
                      Move{false, {tab, tab, tab, tab, right}, 7, "Right on a one-digit field"},
                      Move{false, {up}, 15, "Up from the first row"}));

// The box is turned on, off and on again. Typing 99 changes only the text on the form, so the last
// turn brings back the code from the state, and Enter saves that one.
TEST_F(DigitalForm, TurningPrivateCodeOnShowsTheStoredCodeNotWhatWasTyped) {
    type(" ");
    probe([&] { EXPECT_EQ(privateCodeShown(), "4815093/517/384 "); });
    press(tab);
    type("99");
    // Up from the top row wraps to field 15, and Down from there wraps to field 1.
    keys({up, down});  // back to field 1 by rows
    type(" ");
    probe([&] { EXPECT_EQ(privateCodeShown(), std::string(16, ' ')); });
    type("x");
    probe([&] { EXPECT_EQ(privateCodeShown(), "4815093/517/384 "); });
    press(enter);
    run(editDigitalMessage);
    EXPECT_EQ(program.s.sendPrivateCode, 2);
    EXPECT_EQ(program.s.privateCode, "4815093/517/384");
}

TEST_F(DigitalForm, APrivateCodeKeepsInnerBlanksAndLosesTrailingOnes) {
    // The code has to be on before the form opens, otherwise TAB would pass over field 2 and the
    // text would go to field 3.
    program.s.sendPrivateCode = 2;
    program.s.privateCode = "";
    press(tab);
    type("12 34  ");
    press(enter);
    run(editDigitalMessage);
    EXPECT_EQ(program.s.privateCode, "12 34");
    // The first number is the private code flag; the third and fourth are Time of Call and Pause.
    EXPECT_EQ(settingsLine(3), "2,2,2,1");
    // The pause length is the bare number in second place, and the private code is the last text,
    // saved without its trailing blanks.
    EXPECT_EQ(settingsLine(4), "\"3\",3,\"7\",\"12 34\"");
}

struct RefusedKey {
    std::string key;
    std::string_view message;
};

class DigitalRefusedKey : public DigitalForm, public ::testing::WithParamInterface<RefusedKey> {};

// A double quote would cut the stored code short; a control character
// (Ctrl-U) would be stored and dialled.
TEST_P(DigitalRefusedKey, IsNotTypedIntoThePrivateCode) {
    program.s.sendPrivateCode = 2;
    // Starts from an empty code, so that what is stored afterwards comes from the typed keys
    // alone.
    program.s.privateCode = "";
    press(tab);
    type("12" + GetParam().key);
    std::string errorLine;
    captureErrorLine(errorLine);
    // Taken by the message and not by the field: the stored code is "12" and not "12z".
    type("z");
    press(enter);
    run(editDigitalMessage);
    const std::string message(GetParam().message);
    // The message is padded with blanks to the 75 columns of the error line, which it must not
    // exceed.
    EXPECT_EQ(errorLine, message + std::string(75 - message.size(), ' '));
    EXPECT_EQ(program.s.privateCode, "12");
}

INSTANTIATE_TEST_SUITE_P(QuoteAndControl, DigitalRefusedKey,
                         ::testing::Values(RefusedKey{"\"", doubleQuoteMessage},
                                           RefusedKey{"\x15", controlCharacterMessage}));

// Stored flags are 1 for off and 2 for on. In marks the first column is Time of Call and the
// second Pause, so " X" is Pause alone.
struct Exclusion {
    int timeOfCall, pause;  // stored flags when the form opens
    int field;              // 7 Time of Call, 8 Pause
    std::string key;
    std::string marks;  // fields 7 and 8 afterwards
};

class DigitalTimeAndPause : public DigitalForm, public ::testing::WithParamInterface<Exclusion> {};

// Typing on one box clears the other whatever the key. On its own box a blank toggles and an X
// only sets: with Time of Call on, a blank gives "  " but an X leaves "X ".
TEST_P(DigitalTimeAndPause, ExcludeEachOther) {
    const Exclusion& c = GetParam();
    program.s.sendTimeOfCall = static_cast<Int>(c.timeOfCall);
    program.s.sendPause = static_cast<Int>(c.pause);
    toField(c.field);
    type(c.key);
    probe([&] { EXPECT_EQ(timeAndPauseMarks(), c.marks); });
    press(escape);
    run(editDigitalMessage);
}

INSTANTIATE_TEST_SUITE_P(Marks, DigitalTimeAndPause,
                         ::testing::Values(Exclusion{2, 1, 8, " ", " X"}, Exclusion{2, 1, 8, "x", " X"},
                                           Exclusion{2, 1, 8, "q", "  "},  // a letter clears the other, not its own
                                           Exclusion{1, 2, 7, " ", "X "}, Exclusion{1, 2, 7, "q", "  "},
                                           Exclusion{2, 1, 7, " ", "  "}, Exclusion{2, 1, 7, "X", "X "}));

TEST_F(DigitalForm, OptionPairsFlipAndAlwaysShowOneMark) {
    // Field 4 is Digital and field 5 Tones of the call number. The mark goes to 5 with the blank,
    // back to 4 with the 8, and to 5 again with the "*" typed there.
    toField(4);
    type(" ");
    probe([&] { EXPECT_EQ(text(11, 36, 1) + text(11, 49, 1), " *"); });
    type("8");
    probe([&] { EXPECT_EQ(text(11, 36, 1) + text(11, 49, 1), "* "); });
    press(tab);
    type("*");  // on the unmarked partner: it takes the mark
    probe([&] { EXPECT_EQ(text(11, 36, 1) + text(11, 49, 1), " *"); });
    type("q");      // not a selecting key
    // Six TABs from field 5 lead to field 11.
    press(tab, 6);  // to the ring count's "Digital"
    type(" ");
    probe([&] {
        EXPECT_EQ(text(16, 36, 1) + text(16, 49, 1), " *");
        EXPECT_EQ(text(16, 15, 1), "X");  // the box before the pair is not its partner
    });
    press(enter);
    run(editDigitalMessage);
    EXPECT_EQ(program.s.callNumberMode, 7);
    EXPECT_EQ(program.s.ringCountMode, 12);
    EXPECT_EQ(settingsLine(9), "3,30,2,12");
    EXPECT_EQ(settingsLine(10), "7,2,1,3");
}

// Mode 6 is Digital, where the old code "3" must survive, and mode 7 is Tones, where the typed
// code is stored.
struct ToneCase {
    int callNumberMode;
    std::string expectedCode;
};

class DigitalToneCode : public DigitalForm, public ::testing::WithParamInterface<ToneCase> {};

// The field has one column, so each digit replaces the one before: the 5 and then the 9. The
// letter and the quote leave it as it is.
TEST_P(DigitalToneCode, TakesDigitsOnlyAndIsStoredOnlyWithTones) {
    program.s.callNumberMode = static_cast<Int>(GetParam().callNumberMode);
    toField(6);
    type("a");
    probe([&] { EXPECT_EQ(text(11, 66, 1), "3"); });
    type("5");
    type("9");
    type("\"");
    probe([&] { EXPECT_EQ(text(11, 66, 1), "9"); });
    press(enter);
    run(editDigitalMessage);
    EXPECT_EQ(program.s.callNumberToneCode, GetParam().expectedCode);
    // Unlike the private code, this field drops unwanted keys without a beep.
    EXPECT_EQ(program.screen.beepCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, DigitalToneCode, ::testing::Values(ToneCase{6, "3"}, ToneCase{7, "9"}));

// The blank on field 8 turns Pause on, and one TAB leads to its length in field 9, where the 5
// replaces the 3.
TEST_F(DigitalForm, PauseOnSendsTheNewInitLineBeforeSaving) {
    openChannel();
    toField(8);
    type(" ");  // Pause on, Time of Call off
    press(tab);
    type("5");
    press(enter);
    run(editDigitalMessage);
    EXPECT_EQ(program.s.sendPause, 2);
    EXPECT_EQ(program.s.sendTimeOfCall, 1);
    EXPECT_EQ(program.s.pauseSeconds, 5);
    // The pause length goes on a line of its own after the initialisation line.
    EXPECT_EQ(modem.lines, (std::vector<std::string>{"ATV0E0X2M1L1S7=15S11=70", "ATS8=5"}));
    EXPECT_EQ(settingsLine(3), "1,2,1,2");
    EXPECT_EQ(settingsLine(4), "\"3\",5,\"7\",\"4815093/517/384\"");
}

// Pause is off by default, so the 8 typed as its length is dropped on Enter: the state keeps 3 and
// nothing goes to the modem, but the settings file is still written.
TEST_F(DigitalForm, PauseOffLeavesTheModemAloneAndThePauseUnchanged) {
    openChannel();
    toField(9);
    type("8");
    press(enter);
    run(editDigitalMessage);
    EXPECT_EQ(program.s.pauseSeconds, 3);
    EXPECT_TRUE(modem.lines.empty());
    EXPECT_TRUE(settingsFile().has_value());
}

TEST_F(DigitalForm, EscapeChangesNothing) {
    type(" ");
    press(tab);
    type("777");
    // The cursor is on field 2 here, because the box was just turned on. The two TABs still end on
    // field 4, by way of 3, as they would from field 1 with the code passed over.
    toField(4);
    type(" ");
    press(escape);
    run(editDigitalMessage);
    // The test presets nothing, so a fresh State holds the values that must still be there after
    // Escape.
    const State defaults;
    EXPECT_EQ(program.s.sendPrivateCode, defaults.sendPrivateCode);
    EXPECT_EQ(program.s.privateCode, defaults.privateCode);
    EXPECT_EQ(program.s.callNumberMode, defaults.callNumberMode);
    EXPECT_FALSE(settingsFile().has_value());
}

TEST_F(DigitalForm, F10EndsTheProgramWithoutSavingTheForm) {
    toField(3);
    // Clears the Call Number box on the form only; the state must still say 2 after F10.
    type(" ");
    press(ScriptedKeys::functionKey(10));
    EXPECT_THROW(run(editDigitalMessage), ExitProgram);
    EXPECT_EQ(program.s.sendCallNumber, 2);
    EXPECT_FALSE(settingsFile().has_value());
}

}  // namespace
}  // namespace telomira
