#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/numbers_file.h"
#include "store/settings_file.h"
#include "ui/phone_numbers_editor.h"
#include "unit/ui_fixture.h"

namespace telomira::testing {
namespace {

// A row is 1 + 60 + 1 = 62 columns wide and starts at screen column 11, so index i of the string
// is column 11 + i.
std::string frameLine(char first, char interior, char last) {
    return std::string(1, first) + std::string(60, interior) + std::string(1, last);
}

// One entry as it is expected in the state and in the file. Flag 2 means selected and flag 1 not
// selected.
struct Entry {
    int flag;
    std::string number;
    std::string name;
};

// The file as the item format lays it out: flag, quoted number, quoted
// name per entry, then the count; every line ended by CR LF.
std::string numbersFileBytes(const std::vector<Entry>& entries, int count) {
    std::string bytes;
    for (const Entry& e : entries)
        bytes += std::to_string(e.flag) + "\r\n\"" + e.number + "\"\r\n\"" + e.name + "\"\r\n";
    // The count comes last, after three lines for each entry.
    return bytes + std::to_string(count) + "\r\n";
}

// Names are stored padded to their 18 columns, so an entry without a name holds 18 blanks and not
// an empty string. Numbers are stored without padding.
const std::string blankName(18, ' ');

using PhoneEditorTest = UiTest;

TEST_F(PhoneEditorTest, DrawsTheFrameTheHeadingsAndTheStoredList) {
    State& s = program.s;
    // Element 0 is the count of selected entries and elements 1 to 5 are the flags. Here entry 1
    // alone is selected.
    s.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    s.phoneNumbers[1] = {"5551234", "Bob Smith         "};
    // Texts longer than their fields (a hand-edited file) are cut to them.
    s.phoneNumbers[5] = {std::string(30, '9'), std::string(26, 'N')};
    press(escape);
    run(editPhoneNumbers);

    EXPECT_EQ(text(5, 11, 62), frameLine('\xC9', '\xCD', '\xBB'));
    std::string titleRow = frameLine('\xCC', '\xCD', '\xB9');
    titleRow.replace(20, 21, " Phone Number Set Up ");
    EXPECT_EQ(text(6, 11, 62), titleRow);
    EXPECT_EQ(text(7, 11, 62), frameLine('\xCC', '\xCD', '\xB9'));
    // clang-format off
    EXPECT_EQ(text(8, 11, 62),
              "\xBA SELECT            NUMBER                   ASSIGNED TO     \xBA");
    EXPECT_EQ(text(9, 11, 62),
              "\xBA  [X]    [5551234                   ]  [Bob Smith         ] \xBA");
    EXPECT_EQ(text(10, 11, 62),
              "\xBA  [ ]    [                          ]  [                  ] \xBA");
    // clang-format on
    EXPECT_EQ(text(13, 14, 57),
              "[ ]    [" + std::string(16, '9') + std::string(10, ' ') + "]  [" + std::string(18, 'N') + "]");
    EXPECT_EQ(text(14, 11, 62), frameLine('\xCC', '\xCD', '\xB9'));
    std::string buttons = frameLine('\xBA', ' ', '\xBA');
    buttons.replace(30, 26, "<ESC=Cancel>    <ENTER=OK>");
    EXPECT_EQ(text(15, 11, 62), buttons);
    EXPECT_EQ(text(16, 11, 62), frameLine('\xC8', '\xCD', '\xBC'));

    EXPECT_EQ(attr(5, 11), yellowOnBlue);
    EXPECT_EQ(attr(6, 31), whiteOnBlue);
    EXPECT_EQ(attr(8, 13), yellowOnBlue);
    // The brackets are yellow and the contents white: column 14 is the bracket of the mark and
    // column 15 the mark itself.
    EXPECT_EQ(attr(9, 14), yellowOnBlue);
    EXPECT_EQ(attr(9, 15), whiteOnBlue);
    EXPECT_EQ(attr(9, 22), whiteOnBlue);
    EXPECT_EQ(attr(9, 52), whiteOnBlue);
    // Column 57 is the opening bracket of the ENTER button and column 58 its first letter.
    EXPECT_EQ(attr(15, 57), yellowOnBlue);
    EXPECT_EQ(attr(15, 58), whiteOnBlue);
    // The rest of the area below the menu is cleared in yellow on black.
    for (int row : {3, 4, 17, 25}) {
        EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(attr(row, 40), yellowOnBlack) << "row " << row;
    }
    EXPECT_EQ(attr(9, 5), yellowOnBlack);
}

// Where the cursor must stand after the keys. Entry i is on row 8 + i; its mark is in column 15,
// its number starts in column 22 and its name in column 52.
struct CursorCase {
    std::string name;
    std::function<void(UiTest&)> keys;
    int row;
    int col;
};

class PhoneEditorCursor : public UiTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(PhoneEditorCursor, LandsWhereTheZoneRulesSay) {
    GetParam().keys(*this);
    // Queued after the case's keys and before Escape, so it sees the position those keys led to
    // while the editor is still open.
    auto seen = probe();
    press(escape);
    run(editPhoneNumbers);
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->row, GetParam().row);
    EXPECT_EQ(seen->col, GetParam().col);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Zones, PhoneEditorCursor,
    ::testing::Values(
        CursorCase{"StartsOnTheMarkOfEntry1", [](UiTest&) {}, 9, 15},
        CursorCase{"UpOnEntry1GoesToEntry5", [](UiTest& t) { t.press(up); }, 13, 15},
        CursorCase{"DownOnEntry5GoesToEntry1", [](UiTest& t) { t.press(down, 5); }, 9, 15},
        CursorCase{"TabFromTheMarkToTheNumber", [](UiTest& t) { t.press(tab); }, 9, 22},
        CursorCase{"RightFromTheMarkToTheNumber", [](UiTest& t) { t.press(right); }, 9, 22},
        CursorCase{"BackspaceOnMark1GoesToTheNameOfEntry5", [](UiTest& t) { t.press(backspace); }, 13, 52},
        CursorCase{"LeftOnMark3GoesToTheNameOfEntry2",
                   [](UiTest& t) {
                       // Two steps down reach the mark of entry 3 on row 11. Left then enters the
                       // name of entry 2 at its first column, not at the end of its text.
                       t.press(down, 2);
                       t.press(left);
                   },
                   10, 52},
        CursorCase{"OtherKeysOnTheMarkAreIgnored",
                   [](UiTest& t) {
                       t.type("7");
                       t.press(ScriptedKeys::functionKey(2));
                   },
                   9, 15},
        CursorCase{"TabFromTheNumberToTheName", [](UiTest& t) { t.press(tab, 2); }, 9, 52},
        CursorCase{"DownInTheNumberKeepsTheColumn",
                   [](UiTest& t) {
                       // Tab leads to column 22 and three steps right to column 25, which Down
                       // keeps on the next row.
                       t.press(tab);
                       t.press(right, 3);
                       t.press(down);
                   },
                   10, 25},
        CursorCase{"LeftInsideTheNumber",
                   [](UiTest& t) {
                       t.press(tab);
                       // Typing moves the cursor from column 22 to 25, and Left brings it back to
                       // 24.
                       t.type("123");
                       t.press(left);
                   },
                   9, 24},
        CursorCase{"LeftAtTheNumberStartGoesToTheMark",
                   [](UiTest& t) {
                       t.press(down);
                       t.press(tab);
                       t.press(left);
                   },
                   10, 15},
        CursorCase{"BackspaceAtTheNumberStartGoesToTheMark",
                   [](UiTest& t) {
                       t.press(tab);
                       t.press(backspace);
                   },
                   9, 15},
        CursorCase{"RightStopsOnColumn38ThenLeavesForTheName",
                   [](UiTest& t) {
                       t.press(tab);
                       // The 16 characters lie in columns 22 to 37. Sixteen steps reach column 38,
                       // the resting place behind the last one, and the seventeenth goes on to the
                       // name.
                       t.press(right, 17);
                   },
                   9, 52},
        CursorCase{"ASeventeenthCharacterLeavesTheCursorOn38",
                   [](UiTest& t) {
                       t.press(tab);
                       // Typing differs from Right here: a character too many is ignored and does
                       // not carry the cursor into the name.
                       t.type("12345678901234567");
                   },
                   9, 38},
        CursorCase{"BackspaceAtTheNameStartGoesToTheNumber",
                   [](UiTest& t) {
                       t.press(tab, 2);
                       t.press(backspace);
                   },
                   9, 22},
        CursorCase{"RightStopsOnColumn70ThenGoesToTheNextMark",
                   [](UiTest& t) {
                       t.press(tab, 2);
                       // The name covers columns 52 to 69. Eighteen steps reach column 70, and the
                       // nineteenth moves to the mark of the next entry.
                       t.press(right, 19);
                   },
                   10, 15},
        CursorCase{"TabInTheNameOfEntry5GoesToTheMarkOfEntry1",
                   [](UiTest& t) {
                       t.press(up);
                       // From the mark of entry 5 the three tabs visit its number, its name and
                       // then the mark of entry 1.
                       t.press(tab, 3);
                   },
                   9, 15},
        CursorCase{"UpInTheNameOfEntry1GoesToTheNameOfEntry5",
                   [](UiTest& t) {
                       t.press(tab, 2);
                       // Four steps right from column 52 give column 56, which has to survive the
                       // wrap from entry 1 to entry 5.
                       t.press(right, 4);
                       t.press(up);
                   },
                   13, 56}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return info.param.name; });
// clang-format on

TEST_F(PhoneEditorTest, EnterStoresTheScreenValuesAndWritesTheFile) {
    State& s = program.s;
    // Entries 3 and 5 start out selected. The keys below leave 1, 2, 4 and 5 selected, so the
    // count must become 4.
    s.numberSelected = {2, 1, 1, 2, 1, 2, 0};
    const std::string oldName = "Old Name" + std::string(10, ' ');
    s.phoneNumbers[4] = {"7654321", oldName};
    // Entry 1: "X", a number with blanks before, between and after its
    // digits, and a three-letter name.
    type("X");
    press(tab);
    // All blanks are dropped when the number is stored, which gives 5551234.
    type(" 555 12 34 ");
    press(tab);
    type("Bob");
    // Entry 2: "x" selects; the cursor moves right over untouched columns
    // before typing; Backspace erases the character before the cursor.
    press(tab);
    type("x");
    press(tab);
    // The digits start in column 24 and the 9 is erased again, so the field holds two blanks and
    // 12 and is stored as 12.
    press(right, 2);
    type("129");
    press(backspace);
    // Entry 3 was selected: a blank clears it. A seventeenth digit is
    // neither shown nor stored.
    press(tab, 2);
    // A blank reverses the mark: it clears a selected entry here and selects an unselected one in
    // entry 4.
    type(" ");
    press(tab);
    type("12345678901234567");
    // Entry 4: the number field erased completely stores an empty number;
    // Backspace at its start reaches the mark, where a blank selects.
    press(down);
    // The cursor came down in column 38, behind the field. Sixteen presses erase back to column
    // 22, and the seventeenth steps to the mark.
    press(backspace, 17);
    type(" ");
    // Entry 5 was selected: "x" keeps it selected.
    press(down);
    type("x");
    press(enter);
    run(editPhoneNumbers);

    // The screen is still readable after run. The seventeenth column must be blank, since the
    // surplus digit may not appear even if it were left out of the stored number.
    EXPECT_EQ(text(11, 22, 17), "1234567890123456 ");
    const std::vector<Entry> expected = {{2, "5551234", "Bob" + std::string(15, ' ')},
                                         {2, "12", blankName},
                                         {1, "1234567890123456", blankName},
                                         {2, "", oldName},
                                         {2, "", blankName}};
    EXPECT_EQ(s.numberSelected[0], 4);
    for (int i = 1; i <= 5; ++i) {
        // The state counts entries from 1 and the vector from 0, hence the shift by one.
        const Entry& e = expected[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(s.numberSelected[i], e.flag) << "entry " << i;
        EXPECT_EQ(s.phoneNumbers[i][0], e.number) << "entry " << i;
        EXPECT_EQ(s.phoneNumbers[i][1], e.name) << "entry " << i;
    }
    EXPECT_EQ(sim.files.content(numbersFileName), numbersFileBytes(expected, 4));
}

TEST_F(PhoneEditorTest, AnEmptyListIsWrittenAsSixteenLines) {
    press(enter);
    run(editPhoneNumbers);
    // Five unselected entries of three lines and the count make 5 * 3 + 1 = 16 lines. Confirming
    // an empty form still writes the whole file.
    const std::vector<Entry> empty(5, Entry{1, "", blankName});
    EXPECT_EQ(sim.files.content(numbersFileName), numbersFileBytes(empty, 0));
    EXPECT_EQ(program.s.numberSelected[0], 0);
}

TEST_F(PhoneEditorTest, OnlyAnUpperCaseXOnTheScreenSelects) {
    // Entry 1 shows a lower-case "x" left in the mark column (it cannot be
    // typed there, but reading back must not take it for a mark).
    program.s.numberSelected[1] = 1;
    program.s.numberSelected[2] = 2;
    // Writes to the screen behind the editor's back. It has to happen after the form is drawn and
    // before Enter is handled, because that is when the marks are read back.
    sim.waiter.at(sim.clock.monotonicMs() + 10, [this] {
        program.screen.moveCursor(9, 15);
        program.screen.writeText("x");
    });
    press(enter);
    run(editPhoneNumbers);
    EXPECT_EQ(program.s.numberSelected[1], 1);
    EXPECT_EQ(program.s.numberSelected[2], 2);
    // The count is worked out again on Enter: the test did not set element 0, and only entry 2
    // carries a mark.
    EXPECT_EQ(program.s.numberSelected[0], 1);
}

TEST_F(PhoneEditorTest, EscapeLeavesStateAndFileUntouchedAndTheNextOpeningShowsTheOldList) {
    State& s = program.s;
    s.numberSelected = {1, 2, 1, 1, 1, 1, 0};
    s.phoneNumbers[1] = {"5551234", "Bob               "};
    // A full copy, because s is a reference to the live state and would change along with it.
    const State before = s;
    sim.files.put(numbersFileName, "old file");
    // Entry 1 is selected, so the blank clears its mark on the screen. Together with the new
    // number and name, all three zones of the entry differ from the state when Escape is pressed.
    type(" ");
    press(tab);
    type("999");
    press(tab);
    type("Zed");
    press(escape);
    run(editPhoneNumbers);
    EXPECT_EQ(sim.files.content(numbersFileName), "old file");
    EXPECT_EQ(s.numberSelected, before.numberSelected);
    EXPECT_EQ(s.phoneNumbers, before.phoneNumbers);

    // The second opening has to draw from the state again and not from what the first one left on
    // the screen.
    press(escape);
    run(editPhoneNumbers);
    EXPECT_EQ(text(9, 14, 57), "[X]    [5551234                   ]  [Bob               ]");
}

TEST_F(PhoneEditorTest, F10EndsTheProgramWithoutSavingTheForm) {
    // Marks the start-up as finished, as the test needs the exit sequence to save the settings.
    program.s.startupDone = 1;
    const State before = program.s;
    type("X");
    press(tab);
    type("123");
    press(ScriptedKeys::functionKey(10));
    // Waits behind F10. Were it handled, the numbers file would exist at the end.
    press(enter);
    EXPECT_THROW(run(editPhoneNumbers), ExitProgram);
    // The exit sequence ran (it saves the settings with the clean-exit
    // mark), the phone numbers were not saved.
    EXPECT_TRUE(sim.files.exists(settingsFileName));
    EXPECT_FALSE(sim.files.exists(numbersFileName));
    EXPECT_EQ(program.s.numberSelected, before.numberSelected);
    EXPECT_EQ(program.s.phoneNumbers, before.phoneNumbers);
}

TEST_F(PhoneEditorTest, ADoubleQuoteIsRefusedWithABeepInNumbersAndNames) {
    press(tab);
    type("55\"5");
    // Taken before the cursor leaves the number, so column 25 shows that three of the four
    // characters were accepted: 22 + 3.
    auto afterNumber = probe();
    press(tab);
    type("A\"B");
    press(enter);
    run(editPhoneNumbers);
    ASSERT_TRUE(afterNumber->seen);
    EXPECT_EQ(afterNumber->col, 25);
    EXPECT_EQ(afterNumber->beeps, 1u);
    // One beep for the quote in the number and one for the quote in the name.
    EXPECT_EQ(program.screen.beepCount(), 2u);
    EXPECT_EQ(program.s.phoneNumbers[1][0], "555");
    EXPECT_EQ(program.s.phoneNumbers[1][1], "AB" + std::string(16, ' '));
    EXPECT_EQ(sim.files.content(numbersFileName)->find("A\"B"), std::string::npos);
}

// Ctrl-U and Ctrl-K typed into a number would be stored and dialled.
TEST_F(PhoneEditorTest, ControlCharactersAreRefusedWithABeepInNumbersAndNames) {
    press(tab);
    type("55\x15\x0b");
    type("5");
    press(tab);
    type("A\x01");
    type("B");
    press(enter);
    run(editPhoneNumbers);
    EXPECT_EQ(program.screen.beepCount(), 3u);
    EXPECT_EQ(program.s.phoneNumbers[1][0], "555");
    EXPECT_EQ(program.s.phoneNumbers[1][1], "AB" + std::string(16, ' '));
    EXPECT_EQ(sim.files.content(numbersFileName)->find('\x15'), std::string::npos);
}

// Values wider than their fields (a hand-edited file) are kept whole when
// their fields are left as drawn, and replaced when typed over.
TEST_F(PhoneEditorTest, ValuesWiderThanTheirFieldsAreKeptWholeUnlessChanged) {
    State& s = program.s;
    s.phoneNumbers[1] = {std::string(20, '5'), std::string(25, 'N')};
    s.phoneNumbers[2] = {std::string(20, '6'), std::string(25, 'M')};
    press(down);
    press(tab);
    type("7");  // the first column of the second number
    press(tab);
    type("K");
    press(enter);
    run(editPhoneNumbers);
    EXPECT_EQ(s.phoneNumbers[1][0], std::string(20, '5'));
    EXPECT_EQ(s.phoneNumbers[1][1], std::string(25, 'N'));
    // Typing over one column makes the field count as changed, so the stored number becomes the 16
    // columns shown and the four sixes beyond them are lost. The name shrinks from 25 to 18
    // characters in the same way.
    EXPECT_EQ(s.phoneNumbers[2][0], "7" + std::string(15, '6'));
    EXPECT_EQ(s.phoneNumbers[2][1], "K" + std::string(17, 'M'));
}

// The modes before and after the step, for a given count of selected entries.
struct GroupCase {
    int count;
    long rotation, dialAll;
    long expectedRotation, expectedDialAll;
};

class PhoneEditorGroupModes : public UiTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(PhoneEditorGroupModes, FollowTheSelectedCount) {
    const GroupCase& c = GetParam();
    State& s = program.s;
    s.pickUpFormFollows = false;
    s.newCallFlag = 1;  // a call that joined a cycle meanwhile changes nothing here
    s.numberSelected[0] = static_cast<Int>(c.count);
    s.rotationMode = c.rotation;
    s.dialAllMode = c.dialAll;
    s.pickUpsPerCall = 1;
    run(afterPhoneNumbersFromMenu);
    EXPECT_EQ(s.rotationMode, c.expectedRotation);
    EXPECT_EQ(s.dialAllMode, c.expectedDialAll);
    EXPECT_EQ(s.pickUpsPerCall, 1);
    EXPECT_EQ(s.newCallFlag, 1);
}

INSTANTIATE_TEST_SUITE_P(AfterTheMenu, PhoneEditorGroupModes,
                         ::testing::Values(GroupCase{0, 2, 1, 0, 0}, GroupCase{1, 1, 2, 0, 0}, GroupCase{2, 0, 0, 1, 2},
                                           GroupCase{5, 0, 0, 1, 2}, GroupCase{2, 2, 1, 2, 1}, GroupCase{3, 0, 1, 1, 1},
                                           GroupCase{3, 2, 0, 2, 2}));

TEST_F(PhoneEditorTest, OnTheFirstSetUpThePickUpEditorFollowsWithTheSelectedCount) {
    State& s = program.s;
    s.numberSelected = {3, 2, 2, 2, 1, 1, 0};
    s.rotationMode = 0;
    s.dialAllMode = 0;
    auto pickUpForm = probe();
    press(escape);
    run(afterPhoneNumbersFromMenu);
    ASSERT_TRUE(pickUpForm->seen);
    EXPECT_NE(text(19, 1, 80).find("Dial Selected Numbers in Rotation"), std::string::npos);
    EXPECT_EQ(s.pickUpsPerCall, 3);
    EXPECT_FALSE(s.pickUpFormFollows) << "once";
    EXPECT_EQ(s.rotationMode, 1);
    EXPECT_EQ(s.dialAllMode, 2);
}

}  // namespace
}  // namespace telomira::testing
