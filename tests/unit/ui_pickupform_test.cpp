// The " Message Pick Up and Group Dialing Modes " form on the virtual
// screen with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control.h"
#include "ui/pickup_modes_editor.h"
#include "unit/ui_fixture.h"

namespace telomira {
namespace {

using namespace telomira::testing;

// The form takes its keys from a script, so tests queue their presses and probes first and then
// call run, which plays them in that order. A probe's checks therefore see the form as it stands
// between two keys.
class PickUpForm : public UiTest {
protected:
    void selectNumbers(int count) { program.s.numberSelected[0] = static_cast<Int>(count); }
    // The marks of fields 1, 2, 4, 5, 6 and 7 as shown.
    std::string marks() const {
        // The string has six characters, one per option, each an asterisk or a blank. Field 3 is
        // the pick-up count in column 28 of row 11 and has no mark, so the fourth character
        // belongs to field 5.
        std::string shown;
        for (int row : {9, 11, 13, 15, 19, 21}) shown += text(row, 17, 1);
        return shown;
    }
};

TEST_F(PickUpForm, DrawsTheFormWithGroupDialingOffBelowTwoNumbers) {
    selectNumbers(1);
    probe([&] {
        EXPECT_EQ(text(4, 10, 62), "\xC9" + std::string(60, '\xCD') + "\xBB");
        EXPECT_EQ(text(5, 21, 41), " Message Pick Up and Group Dialing Modes ");
        EXPECT_EQ(attr(5, 21), 0x1F);
        EXPECT_EQ(text(7, 12, 22), "Message Pick Up Modes:");
        EXPECT_EQ(text(9, 16, 50), "( ) Dial out for Every Call (Confirm Pick Up Call)");
        EXPECT_EQ(text(11, 16, 31), "( ) Assume [1] Pick Up per Call");
        EXPECT_EQ(text(13, 16, 51), "(*) Use Pick Up Code - (1 ring, Hang Up, Call Back)");
        EXPECT_EQ(text(16, 10, 62), "\xBA" + std::string(60, '\xC4') + "\xBA");
        EXPECT_EQ(text(17, 12, 55), "Group Dialing Modes: OFF (Less than 2 Numbers in Group)");
        // Counting from column 12, the O of OFF falls on column 33 and the opening bracket of the
        // reason on 37; the two parts have their own colours.
        EXPECT_EQ(attr(17, 33), 0x1B);
        EXPECT_EQ(attr(17, 37), 0x1E);
        EXPECT_EQ(text(19, 16, 37), "( ) Dial Selected Numbers in Rotation");
        EXPECT_EQ(text(22, 10, 62), "\xCC" + std::string(60, '\xCD') + "\xB9");
        EXPECT_EQ(text(23, 39, 27), "<ESC=CANCEL>     <ENTER=OK>");
        EXPECT_EQ(text(24, 10, 62), "\xC8" + std::string(60, '\xCD') + "\xBC");
    });
    press(escape);
    run(editPickUpModes);
}

TEST_F(PickUpForm, ShowsTheStoredModesAndCount) {
    selectNumbers(2);
    program.s.pickUpMode = 3;
    program.s.pickUpsPerCall = 12;  // the last digit is shown
    program.s.rotationMode = 2;
    program.s.dialAllMode = 2;
    probe([&] {
        // Mode 3 is field 5, the fourth character; the two group options after it hold 2, which
        // means on.
        EXPECT_EQ(marks(), "   ***");
        EXPECT_EQ(text(11, 27, 21), "[2] Pick Ups per Call");
        EXPECT_EQ(text(17, 12, 30), "Group Dialing Modes:          ");
    });
    press(enter);  // saved untouched: both group options stay on
    run(editPickUpModes);
    EXPECT_EQ(program.s.rotationMode, 2);
    EXPECT_EQ(program.s.dialAllMode, 2);
    EXPECT_EQ(program.s.pickUpMode, 3);
}

// One walk through the form: after keys, the cursor must be in field, numbered 1 to 7 with the
// count as 3.
struct Move {
    int numbersSelected;
    std::vector<KeyEvent> keys;
    int field;
    const char* what;
};

class PickUpMovement : public PickUpForm, public ::testing::WithParamInterface<Move> {};

TEST_P(PickUpMovement, ReachesTheField) {
    selectNumbers(GetParam().numbersSelected);
    for (const auto& k : GetParam().keys) press(k);
    expectFieldNow(GetParam().field, GetParam().what);
    press(escape);
    run(editPickUpModes);
}

// With one number, Tab runs 1, 2, 3, 4, 5 and back to 1; with three, 6 and 7 come before the wrap.
// Up and Down pass over the count: Down from 2 gives 4 and Up from 4 gives 2, while Tab or Right
// from 2 gives 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, PickUpMovement,
    ::testing::Values(Move{1, {tab, tab, tab, tab}, 5, "TAB reaches Toll Saver"},
                      Move{1, {tab, tab, tab, tab, tab}, 1, "TAB from Toll Saver skips the group options"},
                      Move{1, {up}, 5, "Up from the first option with one number"},
                      Move{1, {backspace}, 5, "Backspace on the first option with one number"},
                      Move{1, {tab, tab, tab, tab, down}, 1, "Down from Toll Saver past the group options"},
                      Move{3, {up}, 7, "Up from the first option with three numbers"},
                      Move{3, {tab, tab, tab, tab, tab}, 6, "TAB from Toll Saver to Rotation"},
                      Move{3, {tab, tab, tab, tab, tab, tab, tab}, 1, "TAB from Dial All wraps"},
                      Move{2, {tab, tab, up}, 1, "Up from the count field goes to Dial out"},
                      Move{2, {tab, tab, tab, up}, 2, "Up from Use Pick Up Code goes to Assume"},
                      Move{2, {tab, tab, tab, tab, up}, 4, "Up from Toll Saver"},
                      Move{2, {tab, down}, 4, "Down from Assume passes over the count field"},
                      Move{2, {tab, right}, 3, "Right from Assume goes to the count field"},
                      Move{2, {tab, tab, tab, tab, tab, down}, 7, "Down from Rotation"}));

TEST_F(PickUpForm, AssumeWithACountOfThreeIsStoredAndShownNextTime) {
    press(tab);
    type(" ");  // Assume
    press(tab);
    type("3");
    press(enter);
    run(editPickUpModes);
    EXPECT_EQ(program.s.pickUpMode, 1);
    EXPECT_EQ(program.s.pickUpsPerCall, 3);
    EXPECT_EQ(program.s.rotationMode, 0);
    EXPECT_EQ(program.s.dialAllMode, 0);
    // The line starts with rotation, dial-all, count and pick-up mode in that order: 0,0,3,1. The
    // group values are 0 because this test selects no numbers.
    EXPECT_EQ(settingsLine(6), "0,0,3,1,0");

    // The second run starts from the state the first one left, so the stored 3 and the plural
    // wording must come back.
    probe([&] { EXPECT_EQ(text(11, 16, 32), "(*) Assume [3] Pick Ups per Call"); });
    press(escape);
    run(editPickUpModes);
}

class PickUpCount : public PickUpForm, public ::testing::WithParamInterface<std::string> {};

TEST_P(PickUpCount, ABlankLetterOrZeroIsStoredAsOne) {
    // Starting at 5 keeps a result of 1 from being just the starting value.
    program.s.pickUpsPerCall = 5;
    keys({tab, tab});
    type(GetParam());
    press(enter);
    run(editPickUpModes);
    EXPECT_EQ(program.s.pickUpsPerCall, 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, PickUpCount, ::testing::Values(" ", "a", "0", "-"));

TEST_F(PickUpForm, SelectingAPickUpModeLeavesTheGroupOptionsAlone) {
    selectNumbers(3);
    program.s.pickUpMode = 1;
    program.s.rotationMode = 2;
    program.s.dialAllMode = 1;
    keys({tab, tab, tab});
    type("*");  // Use Pick Up Code
    probe([&] { EXPECT_EQ(marks(), "  * * "); });
    keys({tab, tab, tab});
    type("8");  // Dial All
    // Turning Dial All on turns Rotation off, so the stored pair 2,1 becomes 1,2, although a
    // stored 2,2 survives a save without changes.
    probe([&] { EXPECT_EQ(marks(), "  *  *"); });
    press(enter);
    run(editPickUpModes);
    EXPECT_EQ(program.s.pickUpMode, 2);
    EXPECT_EQ(program.s.rotationMode, 1);
    EXPECT_EQ(program.s.dialAllMode, 2);
    EXPECT_EQ(settingsLine(6), "1,2,1,2,0");
}

TEST_F(PickUpForm, GroupOptionsAreSavedAsNotAvailableBelowTwoNumbers) {
    selectNumbers(1);
    program.s.rotationMode = 2;
    program.s.dialAllMode = 1;
    press(enter);
    run(editPickUpModes);
    // Zero stands for not available, as distinct from 1 for off and 2 for on, so the earlier
    // choice of 2,1 is lost when the form is saved with one number.
    EXPECT_EQ(program.s.rotationMode, 0);
    EXPECT_EQ(program.s.dialAllMode, 0);
    EXPECT_EQ(settingsLine(6), "0,0,1,2,0");
}

TEST_F(PickUpForm, EscapeChangesNothing) {
    selectNumbers(3);
    type(" ");
    keys({tab, tab});
    type("7");
    press(escape);
    run(editPickUpModes);
    EXPECT_EQ(program.s.pickUpMode, 2);
    EXPECT_EQ(program.s.pickUpsPerCall, 1);
    // Mode 2 and count 1 are the starting values; the missing file shows that ESC does not even
    // write those back.
    EXPECT_FALSE(settingsFile().has_value());
}

TEST_F(PickUpForm, F10EndsTheProgramWithoutSavingTheForm) {
    type(" ");
    press(ScriptedKeys::functionKey(10));
    // F10 leaves by an exception and not by returning, so the option chosen with the blank does
    // not reach the state.
    EXPECT_THROW(run(editPickUpModes), ExitProgram);
    EXPECT_EQ(program.s.pickUpMode, 2);
    EXPECT_FALSE(settingsFile().has_value());
}

}  // namespace
}  // namespace telomira
