#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/reminders_file.h"
#include "store/settings_file.h"
#include "ui/reminder_editor.h"
#include "ui_phone_editor_fixture.h"

namespace telomira::testing {
namespace {

std::string frameLine(char first, char interior, char last) {
    return std::string(1, first) + std::string(50, interior) + std::string(1, last);
}

// A side line of the 50-wide frame with text placed at an offset from its
// first column (15).
std::string sideWith(std::size_t offset, const std::string& inside) {
    std::string line = frameLine('\xBA', ' ', '\xBA');
    line.replace(offset, inside.size(), inside);
    return line;
}

const std::string noTime(8, ' ');
const std::string noMessage(13, ' ');
const std::string badFormat =
    "Bad Format - Missing Colon (:) - Format = 2:00 PM or 14:00....Press Any Key";

using ReminderEditorTest = EditorTest;

TEST_F(ReminderEditorTest, DrawsTheFrameTheTextsAndTheStoredReminders) {
    State& s = program.s;
    s.reminderSelected = {0, 2, 1, 1, 1, 1, 2};
    s.reminderTimes[1] = " 2:00 PM";
    s.reminderMessages[1] = "123" + std::string(10, ' ');
    s.reminderMessages[6] = "911" + std::string(10, ' ');
    s.reminderHashMode = 2;
    // Texts longer than their brackets (a hand-edited file) stay inside them.
    s.reminderTimes[5] = "12345678901";
    s.reminderMessages[5] = std::string(20, 'm');
    escape();
    edit(editReminders);

    std::string titleRow = frameLine('\xCC', '\xCD', '\xB9');
    titleRow.replace(18, 17, " Reminder Set Up ");
    EXPECT_EQ(text(5, 15, 52), frameLine('\xC9', '\xCD', '\xBB'));
    EXPECT_EQ(text(6, 15, 52), titleRow);
    EXPECT_EQ(text(7, 15, 52), frameLine('\xCC', '\xCD', '\xB9'));
    EXPECT_EQ(text(8, 15, 52), sideWith(3, "SELECT     CALL AT:         SEND MESSAGE:"));
    EXPECT_EQ(text(9, 15, 52), sideWith(4, "[X]      [ 2:00 PM]       [123          ]"));
    EXPECT_EQ(text(10, 15, 52), sideWith(4, "[ ]      [        ]       [             ]"));
    EXPECT_EQ(text(13, 15, 52), sideWith(4, "[ ]      [12345678]       [mmmmmmmmmmmmm]"));
    EXPECT_EQ(text(14, 15, 52), frameLine('\xBA', '\xC4', '\xBA'));
    EXPECT_EQ(text(15, 15, 52), sideWith(4, "[X] On Power Failure Send:[911          ]"));
    EXPECT_EQ(text(16, 15, 52), frameLine('\xBA', '\xC4', '\xBA'));
    EXPECT_EQ(text(17, 15, 52), sideWith(4, "[X] Digital Pager Mode - Terminate with `#'"));
    EXPECT_EQ(text(18, 15, 52), frameLine('\xCC', '\xCD', '\xB9'));
    EXPECT_EQ(text(19, 15, 52), sideWith(20, "<ESC=Cancel>    <ENTER=OK>"));
    EXPECT_EQ(text(20, 15, 52), frameLine('\xC8', '\xCD', '\xBC'));

    EXPECT_EQ(colourAt(5, 15), yellowOnBlue);
    EXPECT_EQ(colourAt(6, 33), whiteOnBlue);
    EXPECT_EQ(colourAt(9, 19), yellowOnBlue);
    for (int col : {20, 29, 46}) EXPECT_EQ(colourAt(9, col), whiteOnBlue) << "column " << col;
    EXPECT_EQ(colourAt(15, 46), whiteOnBlue);
    EXPECT_EQ(colourAt(17, 20), whiteOnBlue);
    EXPECT_EQ(colourAt(19, 51), yellowOnBlue);
    EXPECT_EQ(colourAt(19, 52), whiteOnBlue);
    for (int row : {3, 4, 21, 25}) {
        EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(colourAt(row, 40), yellowOnBlack) << "row " << row;
    }
}

TEST_F(ReminderEditorTest, ThePagerModeMarkIsLeftBlankWhenOff) {
    program.s.reminderHashMode = 1;
    escape();
    edit(editReminders);
    EXPECT_EQ(text(17, 19, 3), "[ ]");
}

struct CursorCase {
    std::string name;
    std::function<void(EditorTest&)> keys;
    int row;
    int col;
};

class ReminderEditorCursor : public EditorTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(ReminderEditorCursor, LandsWhereTheZoneRulesSay) {
    GetParam().keys(*this);
    auto seen = probe();
    escape();
    edit(editReminders);
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->row, GetParam().row);
    EXPECT_EQ(seen->col, GetParam().col);
}

// Lines 1-5 are rows 9-13, the power-failure line row 15, the pager mode
// row 17; the separators on rows 14 and 16 are never visited.
INSTANTIATE_TEST_SUITE_P(
    Zones, ReminderEditorCursor,
    ::testing::Values(
        CursorCase{"StartsOnTheMarkOfReminder1", [](EditorTest&) {}, 9, 20},
        CursorCase{"MarkDownFromReminder5SkipsTheSeparator", [](EditorTest& t) { t.down(5); }, 15, 20},
        CursorCase{"MarkDownFromPowerFailToPagerMode", [](EditorTest& t) { t.down(6); }, 17, 20},
        CursorCase{"MarkDownFromPagerModeWrapsToReminder1", [](EditorTest& t) { t.down(7); }, 9, 20},
        CursorCase{"MarkUpFromReminder1GoesToPagerMode", [](EditorTest& t) { t.up(); }, 17, 20},
        CursorCase{"MarkUpFromPagerModeToPowerFail", [](EditorTest& t) { t.up(2); }, 15, 20},
        CursorCase{"MarkUpFromPowerFailToReminder5", [](EditorTest& t) { t.up(3); }, 13, 20},
        CursorCase{"MarkTabGoesToTheTime", [](EditorTest& t) { t.tab(); }, 9, 29},
        CursorCase{"MarkRightGoesToTheTime", [](EditorTest& t) { t.right(); }, 9, 29},
        CursorCase{"PowerFailMarkTabGoesToItsMessage",
                   [](EditorTest& t) {
                       t.down(5);
                       t.tab();
                   },
                   15, 46},
        CursorCase{"PagerModeMarkTabWrapsToReminder1",
                   [](EditorTest& t) {
                       t.up();
                       t.tab();
                   },
                   9, 20},
        CursorCase{"MarkBackspaceOnReminder1GoesToPagerMode", [](EditorTest& t) { t.backspace(); }, 17, 20},
        CursorCase{"MarkBackspaceGoesToTheMessageAbove",
                   [](EditorTest& t) {
                       t.down();
                       t.backspace();
                   },
                   9, 46},
        CursorCase{"PowerFailMarkBackspaceGoesToReminder5Message",
                   [](EditorTest& t) {
                       t.down(5);
                       t.backspace();
                   },
                   13, 46},
        CursorCase{"PagerModeMarkLeftGoesToThePowerFailMessage",
                   [](EditorTest& t) {
                       t.up();
                       t.left();
                   },
                   15, 46},
        CursorCase{"OtherKeysOnAMarkAreIgnored",
                   [](EditorTest& t) {
                       t.type("7");
                       t.press(ScriptedKeys::functionKey(3));
                   },
                   9, 20},
        CursorCase{"TimeDownGoesToTheStartOfTheNextTime",
                   [](EditorTest& t) {
                       t.tab();
                       t.right(3);
                       t.down();
                   },
                   10, 29},
        CursorCase{"TimeDownFromReminder5GoesToThePowerFailMark",
                   [](EditorTest& t) {
                       t.down(4);
                       t.tab();
                       t.down();
                   },
                   15, 20},
        CursorCase{"TimeUpKeepsTheColumn",
                   [](EditorTest& t) {
                       t.down(2);
                       t.tab();
                       t.right(2);
                       t.up();
                   },
                   10, 31},
        CursorCase{"TimeUpFromReminder1GoesToPagerMode",
                   [](EditorTest& t) {
                       t.tab();
                       t.up();
                   },
                   17, 20},
        CursorCase{"TimeTabGoesToTheMessage", [](EditorTest& t) { t.tab(2); }, 9, 46},
        CursorCase{"TimeRightStopsOn37ThenGoesToTheMessage",
                   [](EditorTest& t) {
                       t.tab();
                       t.right(9);
                   },
                   9, 46},
        CursorCase{"TimeTypingStopsOn37",
                   [](EditorTest& t) {
                       t.tab();
                       t.type("123456789");
                   },
                   9, 37},
        CursorCase{"TimeLeftInsideTheField",
                   [](EditorTest& t) {
                       t.tab();
                       t.type("12");
                       t.left();
                   },
                   9, 30},
        CursorCase{"TimeBackspaceAtTheStartGoesToTheMark",
                   [](EditorTest& t) {
                       t.down();
                       t.tab();
                       t.backspace();
                   },
                   10, 20},
        CursorCase{"MessageDownFromReminder5GoesToThePowerFailMessage",
                   [](EditorTest& t) {
                       t.down(4);
                       t.tab(2);
                       t.down();
                   },
                   15, 46},
        CursorCase{"MessageDownFromPowerFailGoesToReminder1Message",
                   [](EditorTest& t) {
                       t.down(5);
                       t.tab();
                       t.right(2);
                       t.down();
                   },
                   9, 48},
        CursorCase{"MessageUpFromPowerFailGoesToReminder5Message",
                   [](EditorTest& t) {
                       t.down(5);
                       t.tab();
                       t.up();
                   },
                   13, 46},
        CursorCase{"MessageUpFromReminder1GoesToPagerMode",
                   [](EditorTest& t) {
                       t.tab(2);
                       t.up();
                   },
                   17, 20},
        CursorCase{"MessageTabGoesToTheNextMark", [](EditorTest& t) { t.tab(3); }, 10, 20},
        CursorCase{"MessageTabFromReminder5GoesToThePowerFailMark",
                   [](EditorTest& t) {
                       t.down(4);
                       t.tab(3);
                   },
                   15, 20},
        CursorCase{"MessageTabFromPowerFailGoesToPagerMode",
                   [](EditorTest& t) {
                       t.down(5);
                       t.tab(2);
                   },
                   17, 20},
        CursorCase{"MessageRightStopsOn59ThenGoesToTheNextMark",
                   [](EditorTest& t) {
                       t.tab(2);
                       t.right(14);
                   },
                   10, 20},
        CursorCase{"MessageTypingStopsOn59",
                   [](EditorTest& t) {
                       t.tab(2);
                       t.type("123456789012345");
                   },
                   9, 59},
        CursorCase{"MessageBackspaceAtTheStartGoesToTheTime",
                   [](EditorTest& t) {
                       t.tab(2);
                       t.backspace();
                   },
                   9, 29},
        CursorCase{"PowerFailMessageBackspaceAtTheStartGoesToItsMark",
                   [](EditorTest& t) {
                       t.down(5);
                       t.tab();
                       t.backspace();
                   },
                   15, 20}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

struct TimeCase {
    std::string name;
    std::string typed;
    std::function<void(EditorTest&)> leave;
    std::string shown;
};

class ReminderEditorTimeCheck : public EditorTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ReminderEditorTimeCheck, LeavingTheTimeShowsItNormalised) {
    const TimeCase& c = GetParam();
    tab();
    type(c.typed);
    c.leave(*this);
    escape();
    edit(editReminders);
    EXPECT_EQ(text(9, 29, 8), c.shown);
    if (!c.typed.empty()) {
        EXPECT_EQ(colourAt(9, 29), whiteOnBlue);
    }
    EXPECT_EQ(text(9, 37, 1), "]");
    EXPECT_EQ(text(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(program.screen.beepCount(), 0u);
}

const auto leaveDown = [](EditorTest& t) { t.down(); };
const auto leaveTab = [](EditorTest& t) { t.tab(); };

INSTANTIATE_TEST_SUITE_P(
    Times, ReminderEditorTimeCheck,
    ::testing::Values(
        TimeCase{"TwentyFourHourByDown", "14:00", leaveDown, " 2:00 PM"},
        TimeCase{"TwentyFourHourByUp", "14:00", [](EditorTest& t) { t.up(); }, " 2:00 PM"},
        TimeCase{"TwentyFourHourByTab", "14:00", leaveTab, " 2:00 PM"},
        TimeCase{"TwentyFourHourByBackspaceAtTheStart", "14:00",
                 [](EditorTest& t) {
                     t.left(5);
                     t.backspace();
                 },
                 " 2:00 PM"},
        TimeCase{"TwentyFourHourByRightAtTheEnd", "14:00", [](EditorTest& t) { t.right(4); }, " 2:00 PM"},
        TimeCase{"ShortAfternoon", "2:00p", leaveTab, " 2:00 PM"},
        TimeCase{"LowerCasePm", "2:00pm", leaveTab, " 2:00 PM"},
        TimeCase{"AlreadyNormal", "2:00 PM", leaveTab, " 2:00 PM"},
        TimeCase{"TwoDigitMorningFillsTheField", "10:15", leaveDown, "10:15 AM"},
        TimeCase{"OneDigitMorning", "9:30", leaveDown, " 9:30 AM"},
        TimeCase{"Noon", "12:00", leaveDown, "12:00 PM"},
        TimeCase{"FirstHourPassesUnchanged", "0:30", leaveDown, "0:30    "},
        TimeCase{"LettersPassUnchanged", "abc", leaveDown, "abc     "},
        TimeCase{"EmptyPassesUnchanged", "", leaveDown, noTime},
        // Normalising junk after a valid start would spill over the
        // bracket; the field keeps its 8 columns.
        TimeCase{"OverlongResultStaysInTheField", "9:30xxxx", leaveTab, "9:30xxxx"}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return info.param.name; });

struct BadFormatCase {
    std::string name;
    std::function<void(EditorTest&)> moveThenLeave;
    int col;
};

class ReminderEditorBadFormat : public EditorTest, public ::testing::WithParamInterface<BadFormatCase> {};

TEST_P(ReminderEditorBadFormat, KeepsTheCursorAndTheTextAndTheKeyDoesNothingMore) {
    State& s = program.s;
    const State before = s;
    tab();
    type("1400");
    GetParam().moveThenLeave(*this);
    auto message = probe();
    type("z");
    auto afterKey = probe();
    escape();
    edit(editReminders);

    ASSERT_TRUE(message->seen);
    EXPECT_EQ(message->row25, badFormat + "     ");
    EXPECT_EQ(message->row25Colour, whiteOnBlue);
    EXPECT_EQ(message->beeps, 1u);
    ASSERT_TRUE(afterKey->seen);
    EXPECT_EQ(afterKey->row25, std::string(80, ' '));
    EXPECT_EQ(afterKey->row, 9);
    EXPECT_EQ(afterKey->col, GetParam().col);
    EXPECT_EQ(text(9, 29, 8), "1400    ");
    // Nothing was stored, also not when ENTER met the bad time.
    EXPECT_FALSE(sim.files.exists(remindersFileName));
    EXPECT_EQ(s.reminderTimes, before.reminderTimes);
}

INSTANTIATE_TEST_SUITE_P(
    LeavingKeys, ReminderEditorBadFormat,
    ::testing::Values(BadFormatCase{"Down", [](EditorTest& t) { t.down(); }, 33},
                      BadFormatCase{"Up", [](EditorTest& t) { t.up(); }, 33},
                      BadFormatCase{"Tab", [](EditorTest& t) { t.tab(); }, 33},
                      BadFormatCase{"BackspaceAtTheStart",
                                    [](EditorTest& t) {
                                        t.left(4);
                                        t.backspace();
                                    },
                                    29},
                      BadFormatCase{"RightAtTheEnd", [](EditorTest& t) { t.right(5); }, 37},
                      BadFormatCase{"Enter", [](EditorTest& t) { t.enter(); }, 33}),
    [](const ::testing::TestParamInfo<BadFormatCase>& info) { return info.param.name; });

TEST_F(ReminderEditorTest, EnterStoresTheScreenAndWritesTheFile) {
    State& s = program.s;
    s.reminderSelected = {0, 1, 2, 1, 1, 1, 0};
    s.reminderHashMode = 2;
    // Reminder 1: marked, a 24-hour time left by Tab, a short message.
    type("X");
    tab();
    type("14:00");
    tab();
    type("123");
    tab();
    // Reminder 2 was on: a blank turns it off; a time left by Tab.
    type(" ");
    tab();
    type("10:15");
    tab(2);
    // Reminder 3: "x" marks it; reminders 4 and 5 stay empty.
    type("x");
    down(3);
    // Power failure: marked, with a message.
    type("X");
    tab();
    type("55");
    // Pager mode: a blank turns it off.
    tab();
    type(" ");
    enter();
    edit(editReminders);

    const std::array<Long, 7> selected{0, 2, 1, 2, 1, 1, 2};
    EXPECT_EQ(s.reminderSelected, selected);
    EXPECT_EQ(s.reminderTimes[1], " 2:00 PM");
    EXPECT_EQ(s.reminderTimes[2], "10:15 AM");
    EXPECT_EQ(s.reminderMessages[1], "123" + std::string(10, ' '));
    for (int k = 3; k <= 5; ++k) EXPECT_EQ(s.reminderTimes[k], noTime) << k;
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(s.reminderMessages[k], noMessage) << k;
    EXPECT_EQ(s.reminderMessages[6], "55" + std::string(11, ' '));
    EXPECT_EQ(s.reminderTimes[6], "");
    EXPECT_EQ(s.reminderHashMode, 1);

    std::string bytes = "2\r\n\" 2:00 PM\"\r\n\"123          \"\r\n";
    bytes += "1\r\n\"10:15 AM\"\r\n\"" + noMessage + "\"\r\n";
    bytes += "2\r\n\"" + noTime + "\"\r\n\"" + noMessage + "\"\r\n";
    for (int k = 4; k <= 5; ++k) bytes += "1\r\n\"" + noTime + "\"\r\n\"" + noMessage + "\"\r\n";
    bytes += "2\r\n\"\"\r\n\"55           \"\r\n1\r\n";
    EXPECT_EQ(sim.files.content(remindersFileName), bytes);
}

TEST_F(ReminderEditorTest, EnterChecksTheTimeTheCursorIsIn) {
    tab();
    type("14:00");
    enter();
    edit(editReminders);
    EXPECT_EQ(program.s.reminderTimes[1], " 2:00 PM");
    EXPECT_EQ(program.screen.beepCount(), 0u);
    ASSERT_TRUE(sim.files.exists(remindersFileName));
    EXPECT_NE(sim.files.content(remindersFileName)->find("\" 2:00 PM\""), std::string::npos);
}

TEST_F(ReminderEditorTest, EscapeLeavesStateAndFileUntouched) {
    State& s = program.s;
    s.reminderSelected = {0, 2, 1, 1, 1, 1, 1};
    s.reminderTimes[1] = " 9:30 AM";
    s.reminderMessages[1] = "42" + std::string(11, ' ');
    const State before = s;
    sim.files.put(remindersFileName, "old file");
    type(" ");
    tab();
    type("14:00");
    tab();
    type("77");
    down(4);
    type("X");
    escape();
    edit(editReminders);
    EXPECT_EQ(sim.files.content(remindersFileName), "old file");
    EXPECT_EQ(s.reminderSelected, before.reminderSelected);
    EXPECT_EQ(s.reminderTimes, before.reminderTimes);
    EXPECT_EQ(s.reminderMessages, before.reminderMessages);
    EXPECT_EQ(s.reminderHashMode, before.reminderHashMode);
}

TEST_F(ReminderEditorTest, F10EndsTheProgramWithoutSavingTheForm) {
    program.s.startupDone = 1;
    const State before = program.s;
    type("X");
    tab();
    type("14:00");
    press(ScriptedKeys::functionKey(10));
    enter();
    EXPECT_THROW(edit(editReminders), ExitProgram);
    EXPECT_TRUE(sim.files.exists(settingsFileName));
    EXPECT_FALSE(sim.files.exists(remindersFileName));
    EXPECT_EQ(program.s.reminderSelected, before.reminderSelected);
    EXPECT_EQ(program.s.reminderTimes, before.reminderTimes);
}

class ReminderRefusedKey : public ReminderEditorTest, public ::testing::WithParamInterface<std::string> {};

// A double quote would cut a stored text short; a control character
// (Ctrl-K, Ctrl-U) would be stored and dialled.
TEST_P(ReminderRefusedKey, IsRefusedWithABeepInTimesAndMessages) {
    tab();
    type("2:" + GetParam() + "00p");
    tab();
    type("1" + GetParam() + "2");
    enter();
    edit(editReminders);
    EXPECT_EQ(program.screen.beepCount(), 2u);
    EXPECT_EQ(program.s.reminderTimes[1], " 2:00 PM");
    EXPECT_EQ(program.s.reminderMessages[1], "12" + std::string(11, ' '));
}

INSTANTIATE_TEST_SUITE_P(QuoteAndControl, ReminderRefusedKey, ::testing::Values("\"", "\x0b", "\x15"));

TEST_F(ReminderEditorTest, AMessageWiderThanItsFieldIsKeptWholeUnlessChanged) {
    program.s.reminderMessages[1] = std::string(20, '1');
    program.s.reminderMessages[2] = std::string(20, '2');
    program.s.reminderMessages[6] = std::string(15, '6');
    down();
    tab(2);
    type("9");
    enter();
    edit(editReminders);
    EXPECT_EQ(program.s.reminderMessages[1], std::string(20, '1'));
    EXPECT_EQ(program.s.reminderMessages[2], "9" + std::string(12, '2'));
    EXPECT_EQ(program.s.reminderMessages[6], std::string(15, '6'));
}

}  // namespace
}  // namespace telomira::testing
