/*
 * Drives the reminder form the way a user would and checks what it draws, where the cursor goes
 * and what it stores. Each test first sets the state, then queues its keys, and only then calls
 * run(editReminders), which works through the queue. The script therefore has to hold a key that
 * ends the form: ESC, ENTER or F10. A probe queued between keys records the screen at that moment,
 * while text() and attr() read what is left on it after the run. Tables of cases cover the cursor
 * moves, the time formats and the refused input.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/reminders_file.h"
#include "store/settings_file.h"
#include "ui/reminder_editor.h"
#include "unit/ui_fixture.h"

namespace telomira::testing {
namespace {

// Builds a row of 1 + 50 + 1 = 52 characters, the same width that the tests read with text(row,
// 15, 52), so whole rows can be compared including both borders.
std::string frameLine(char first, char interior, char last) {
    return std::string(1, first) + std::string(50, interior) + std::string(1, last);
}

// A side line of the 50-wide frame with text placed at an offset from its
// first column (15).
std::string sideWith(std::size_t offset, const std::string& inside) {
    std::string line = frameLine('\xBA', ' ', '\xBA');
    // Replaces as many blanks as it puts in, so the row stays 52 long as long as the text ends
    // before the right border. Offsets count from 0: offset 4 is screen column 19, where the
    // opening bracket of a mark stands.
    line.replace(offset, inside.size(), inside);
    return line;
}

// The blanks of an empty time (columns 29 to 36) and, below, of an empty message (columns 46 to
// 58). Empty fields are stored at these full widths, not as empty strings.
const std::string noTime(8, ' ');
const std::string noMessage(13, ' ');
const std::string badFormat = "Bad Format - Missing Colon (:) - Format = 2:00 PM or 14:00....Press Any Key";

using ReminderEditorTest = UiTest;

// Rows 5 to 20 are compared whole, so a text moved by one column fails the test. ESC is enough to
// end the run, because the form stays on the screen after it closes.
TEST_F(ReminderEditorTest, DrawsTheFrameTheTextsAndTheStoredReminders) {
    State& s = program.s;
    // Entries 1 to 5 are the reminders and 6 is the power-failure line; entry 0 has no line on the
    // form. A 2 shows as [X] and a 1 as [ ], and the pager mode below uses the same two values.
    s.reminderSelected = {0, 2, 1, 1, 1, 1, 2};
    s.reminderTimes[1] = " 2:00 PM";
    s.reminderMessages[1] = "123" + std::string(10, ' ');
    s.reminderMessages[6] = "911" + std::string(10, ' ');
    s.reminderHashMode = 2;
    // Texts longer than their brackets (a hand-edited file) stay inside them.
    s.reminderTimes[5] = "12345678901";
    // Only the first 13 of these 20 letters may show, just as the 11-character time above is cut
    // to 12345678. Otherwise the closing brackets in columns 37 and 59 would be overwritten.
    s.reminderMessages[5] = std::string(20, 'm');
    press(escape);
    run(editReminders);

    std::string titleRow = frameLine('\xCC', '\xCD', '\xB9');
    // The title is 17 characters long, equal to the count replaced, so the row keeps its 52
    // columns. Offset 18 puts its first character in column 33, whose colour is checked below.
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

    EXPECT_EQ(attr(5, 15), yellowOnBlue);
    EXPECT_EQ(attr(6, 33), whiteOnBlue);
    EXPECT_EQ(attr(9, 19), yellowOnBlue);
    // The first column inside each pair of brackets: mark, time and message. The contents are
    // white while the brackets, such as the one in column 19, have the yellow of the frame.
    for (int col : {20, 29, 46}) EXPECT_EQ(attr(9, col), whiteOnBlue) << "column " << col;
    EXPECT_EQ(attr(15, 46), whiteOnBlue);
    EXPECT_EQ(attr(17, 20), whiteOnBlue);
    // The label starts at offset 20, column 35, so the "<" of <ENTER=OK> falls in column 51 and
    // its first letter in 52. The sign is yellow and the word white.
    EXPECT_EQ(attr(19, 51), yellowOnBlue);
    EXPECT_EQ(attr(19, 52), whiteOnBlue);
    // Rows just outside the frame and the last row of the screen: they must be blank and black, so
    // nothing of the form spills over its borders.
    for (int row : {3, 4, 21, 25}) {
        EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(attr(row, 40), yellowOnBlack) << "row " << row;
    }
}

TEST_F(ReminderEditorTest, ThePagerModeMarkIsLeftBlankWhenOff) {
    program.s.reminderHashMode = 1;
    press(escape);
    run(editReminders);
    EXPECT_EQ(text(17, 19, 3), "[ ]");
}

// One walk through the form: the keys to press from the opening position and the cell where the
// cursor must then be. The keys are a function taking the fixture, because the table is written
// without a fixture at hand.
struct CursorCase {
    std::string name;
    std::function<void(UiTest&)> keys;
    int row;
    int col;
};

class ReminderEditorCursor : public UiTest, public ::testing::WithParamInterface<CursorCase> {};

// The probe has to be queued after the keys of the case and before ESC, so that it records the
// cursor while the form is still open.
TEST_P(ReminderEditorCursor, LandsWhereTheZoneRulesSay) {
    GetParam().keys(*this);
    auto seen = probe();
    press(escape);
    run(editReminders);
    // The probe is filled in only when the script gets as far as it. Without this check a form
    // that ended early would be judged on a position nobody recorded.
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->row, GetParam().row);
    EXPECT_EQ(seen->col, GetParam().col);
}

// Lines 1-5 are rows 9-13, the power-failure line row 15, the pager mode
// row 17; the separators on rows 14 and 16 are never visited.
INSTANTIATE_TEST_SUITE_P(
    Zones, ReminderEditorCursor,
    ::testing::Values(
        CursorCase{"StartsOnTheMarkOfReminder1", [](UiTest&) {}, 9, 20},
        CursorCase{"MarkDownFromReminder5SkipsTheSeparator", [](UiTest& t) { t.press(down, 5); }, 15, 20},
        CursorCase{"MarkDownFromPowerFailToPagerMode", [](UiTest& t) { t.press(down, 6); }, 17, 20},
        CursorCase{"MarkDownFromPagerModeWrapsToReminder1", [](UiTest& t) { t.press(down, 7); }, 9, 20},
        CursorCase{"MarkUpFromReminder1GoesToPagerMode", [](UiTest& t) { t.press(up); }, 17, 20},
        CursorCase{"MarkUpFromPagerModeToPowerFail", [](UiTest& t) { t.press(up, 2); }, 15, 20},
        CursorCase{"MarkUpFromPowerFailToReminder5", [](UiTest& t) { t.press(up, 3); }, 13, 20},
        CursorCase{"MarkTabGoesToTheTime", [](UiTest& t) { t.press(tab); }, 9, 29},
        CursorCase{"MarkRightGoesToTheTime", [](UiTest& t) { t.press(right); }, 9, 29},
        CursorCase{"PowerFailMarkTabGoesToItsMessage",
                   [](UiTest& t) {
                       t.press(down, 5);
                       t.press(tab);
                   },
                   15, 46},
        CursorCase{"PagerModeMarkTabWrapsToReminder1",
                   [](UiTest& t) {
                       // Up from the first mark wraps to the pager mode line, the quickest way
                       // there. That line has no field but its mark, so Tab goes on to the first
                       // reminder.
                       t.press(up);
                       t.press(tab);
                   },
                   9, 20},
        CursorCase{"MarkBackspaceOnReminder1GoesToPagerMode", [](UiTest& t) { t.press(backspace); }, 17, 20},
        CursorCase{"MarkBackspaceGoesToTheMessageAbove",
                   [](UiTest& t) {
                       t.press(down);
                       t.press(backspace);
                   },
                   9, 46},
        CursorCase{"PowerFailMarkBackspaceGoesToReminder5Message",
                   [](UiTest& t) {
                       t.press(down, 5);
                       t.press(backspace);
                   },
                   13, 46},
        CursorCase{"PagerModeMarkLeftGoesToThePowerFailMessage",
                   [](UiTest& t) {
                       t.press(up);
                       t.press(left);
                   },
                   15, 46},
        CursorCase{"OtherKeysOnAMarkAreIgnored",
                   [](UiTest& t) {
                       t.type("7");
                       t.press(ScriptedKeys::functionKey(3));
                   },
                   9, 20},
        CursorCase{"TimeDownGoesToTheStartOfTheNextTime",
                   [](UiTest& t) {
                       t.press(tab);
                       // The three steps lead to column 32, which shows that Down does not keep
                       // the column in the time fields: it lands on 29. Up does keep it, as the
                       // case TimeUpKeepsTheColumn shows.
                       t.press(right, 3);
                       t.press(down);
                   },
                   10, 29},
        CursorCase{"TimeDownFromReminder5GoesToThePowerFailMark",
                   [](UiTest& t) {
                       t.press(down, 4);
                       t.press(tab);
                       // The power-failure line has no time, so Down from the last time lands on
                       // its mark. From the last message, Down finds a message there and stays in
                       // column 46.
                       t.press(down);
                   },
                   15, 20},
        CursorCase{"TimeUpKeepsTheColumn",
                   [](UiTest& t) {
                       t.press(down, 2);
                       t.press(tab);
                       // Two steps from 29 give column 31, and Up from row 11 keeps it on row 10.
                       t.press(right, 2);
                       t.press(up);
                   },
                   10, 31},
        CursorCase{"TimeUpFromReminder1GoesToPagerMode",
                   [](UiTest& t) {
                       t.press(tab);
                       t.press(up);
                   },
                   17, 20},
        CursorCase{"TimeTabGoesToTheMessage", [](UiTest& t) { t.press(tab, 2); }, 9, 46},
        CursorCase{"TimeRightStopsOn37ThenGoesToTheMessage",
                   [](UiTest& t) {
                       t.press(tab);
                       // Eight steps go from column 29 to 37, the cell of the closing bracket,
                       // where the cursor may rest. The ninth leaves the field for the message.
                       t.press(right, 9);
                   },
                   9, 46},
        CursorCase{"TimeTypingStopsOn37",
                   [](UiTest& t) {
                       t.press(tab);
                       // Eight characters fill columns 29 to 36 and bring the cursor to 37. The
                       // ninth neither moves it nor carries it over into the message.
                       t.type("123456789");
                   },
                   9, 37},
        CursorCase{"TimeLeftInsideTheField",
                   [](UiTest& t) {
                       t.press(tab);
                       t.type("12");
                       t.press(left);
                   },
                   9, 30},
        CursorCase{"TimeBackspaceAtTheStartGoesToTheMark",
                   [](UiTest& t) {
                       t.press(down);
                       t.press(tab);
                       t.press(backspace);
                   },
                   10, 20},
        CursorCase{"MessageDownFromReminder5GoesToThePowerFailMessage",
                   [](UiTest& t) {
                       t.press(down, 4);
                       t.press(tab, 2);
                       t.press(down);
                   },
                   15, 46},
        CursorCase{"MessageDownFromPowerFailGoesToReminder1Message",
                   [](UiTest& t) {
                       t.press(down, 5);
                       t.press(tab);
                       // Two steps from 46 give column 48, and Down keeps it while passing over
                       // the pager mode line, which has no message, to the first reminder.
                       t.press(right, 2);
                       t.press(down);
                   },
                   9, 48},
        CursorCase{"MessageUpFromPowerFailGoesToReminder5Message",
                   [](UiTest& t) {
                       t.press(down, 5);
                       t.press(tab);
                       t.press(up);
                   },
                   13, 46},
        CursorCase{"MessageUpFromReminder1GoesToPagerMode",
                   [](UiTest& t) {
                       t.press(tab, 2);
                       t.press(up);
                   },
                   17, 20},
        CursorCase{"MessageTabGoesToTheNextMark", [](UiTest& t) { t.press(tab, 3); }, 10, 20},
        CursorCase{"MessageTabFromReminder5GoesToThePowerFailMark",
                   [](UiTest& t) {
                       t.press(down, 4);
                       t.press(tab, 3);
                   },
                   15, 20},
        CursorCase{"MessageTabFromPowerFailGoesToPagerMode",
                   [](UiTest& t) {
                       t.press(down, 5);
                       t.press(tab, 2);
                   },
                   17, 20},
        CursorCase{"MessageRightStopsOn59ThenGoesToTheNextMark",
                   [](UiTest& t) {
                       t.press(tab, 2);
                       // Thirteen steps go from column 46 to 59, the closing bracket, and the
                       // fourteenth goes on to the mark of the next reminder.
                       t.press(right, 14);
                   },
                   10, 20},
        CursorCase{"MessageTypingStopsOn59",
                   [](UiTest& t) {
                       t.press(tab, 2);
                       t.type("123456789012345");
                   },
                   9, 59},
        CursorCase{"MessageBackspaceAtTheStartGoesToTheTime",
                   [](UiTest& t) {
                       t.press(tab, 2);
                       t.press(backspace);
                   },
                   9, 29},
        CursorCase{"PowerFailMessageBackspaceAtTheStartGoesToItsMark",
                   [](UiTest& t) {
                       t.press(down, 5);
                       t.press(tab);
                       t.press(backspace);
                   },
                   15, 20}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

// A time as typed, the key or keys that leave the field, and the 8 columns it must show
// afterwards. The way of leaving is part of the case because each way out has to run the same
// check.
struct TimeCase {
    std::string name;
    std::string typed;
    std::function<void(UiTest&)> leave;
    std::string shown;
};

class ReminderEditorTimeCheck : public UiTest, public ::testing::WithParamInterface<TimeCase> {};

// These entries are accepted, so there must be no beep and no message on row 25. That includes
// text that is no time: "abc" has no colon but passes as it is, while "1400" in the bad format
// cases is refused.
TEST_P(ReminderEditorTimeCheck, LeavingTheTimeShowsItNormalised) {
    const TimeCase& c = GetParam();
    press(tab);
    type(c.typed);
    c.leave(*this);
    press(escape);
    run(editReminders);
    // Normal times are set to the right in the 8 columns, so 14:00 becomes " 2:00 PM" with a
    // leading blank. Entries passed unchanged stay at the left and are filled up with blanks.
    EXPECT_EQ(text(9, 29, 8), c.shown);
    if (!c.typed.empty()) {
        EXPECT_EQ(attr(9, 29), whiteOnBlue);
    }
    // Column 37 comes right after the field, so a result longer than 8 characters would show here.
    EXPECT_EQ(text(9, 37, 1), "]");
    EXPECT_EQ(text(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(program.screen.beepCount(), 0u);
}

const auto leaveDown = [](UiTest& t) { t.press(down); };
const auto leaveTab = [](UiTest& t) { t.press(tab); };

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Times, ReminderEditorTimeCheck,
    ::testing::Values(
        TimeCase{"TwentyFourHourByDown", "14:00", leaveDown, " 2:00 PM"},
        TimeCase{"TwentyFourHourByUp", "14:00", [](UiTest& t) { t.press(up); }, " 2:00 PM"},
        TimeCase{"TwentyFourHourByTab", "14:00", leaveTab, " 2:00 PM"},
        TimeCase{"TwentyFourHourByBackspaceAtTheStart", "14:00",
                 [](UiTest& t) {
                     // After five characters the cursor is in column 34. Five steps bring it back
                     // to 29, where Backspace leaves the field instead of working inside it.
                     t.press(left, 5);
                     t.press(backspace);
                 },
                 " 2:00 PM"},
        TimeCase{"TwentyFourHourByRightAtTheEnd", "14:00", [](UiTest& t) { t.press(right, 4); }, " 2:00 PM"},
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
// clang-format on

struct BadFormatCase {
    std::string name;
    std::function<void(UiTest&)> moveThenLeave;
    int col;
};

class ReminderEditorBadFormat : public UiTest, public ::testing::WithParamInterface<BadFormatCase> {};

// Refusal has two stages, each with its own probe: first the message on row 25 with a single beep,
// then the form after one key has cleared the message.
TEST_P(ReminderEditorBadFormat, KeepsTheCursorAndTheTextAndTheKeyDoesNothingMore) {
    State& s = program.s;
    // A full copy, taken before the run, because s refers to the live state that the form could
    // change.
    const State before = s;
    press(tab);
    type("1400");
    GetParam().moveThenLeave(*this);
    auto message = probe();
    // This key only answers "Press Any Key". It must not reach the field, which is why the time is
    // still "1400" and the cursor has not moved when the second probe looks.
    type("z");
    auto afterKey = probe();
    press(escape);
    run(editReminders);

    ASSERT_TRUE(message->seen);
    // The message has 75 characters, and the 5 blanks fill the row to 80, so the comparison covers
    // all of row 25.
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

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    LeavingKeys, ReminderEditorBadFormat,
    ::testing::Values(BadFormatCase{"Down", [](UiTest& t) { t.press(down); }, 33},
                      BadFormatCase{"Up", [](UiTest& t) { t.press(up); }, 33},
                      BadFormatCase{"Tab", [](UiTest& t) { t.press(tab); }, 33},
                      BadFormatCase{"BackspaceAtTheStart",
                                    [](UiTest& t) {
                                        // Typing 1400 leaves the cursor in column 33. Four steps
                                        // back reach 29, Backspace tries to leave, and the refusal
                                        // keeps the cursor there. In the case for Right, four
                                        // steps reach 37 and the fifth is refused.
                                        t.press(left, 4);
                                        t.press(backspace);
                                    },
                                    29},
                      BadFormatCase{"RightAtTheEnd", [](UiTest& t) { t.press(right, 5); }, 37},
                      BadFormatCase{"Enter", [](UiTest& t) { t.press(enter); }, 33}),
    [](const ::testing::TestParamInfo<BadFormatCase>& info) { return info.param.name; });
// clang-format on

TEST_F(ReminderEditorTest, EnterStoresTheScreenAndWritesTheFile) {
    State& s = program.s;
    s.reminderSelected = {0, 1, 2, 1, 1, 1, 0};
    s.reminderHashMode = 2;
    // Reminder 1: marked, a 24-hour time left by Tab, a short message.
    type("X");
    press(tab);
    type("14:00");
    press(tab);
    type("123");
    press(tab);
    // Reminder 2 was on: a blank turns it off; a time left by Tab.
    type(" ");
    press(tab);
    type("10:15");
    press(tab, 2);
    // Reminder 3: "x" marks it; reminders 4 and 5 stay empty.
    type("x");
    // Marking does not move the cursor off the mark, so three steps down lead from row 11 over 12
    // and 13 to row 15, the power-failure line.
    press(down, 3);
    // Power failure: marked, with a message.
    type("X");
    press(tab);
    type("55");
    // Pager mode: a blank turns it off.
    press(tab);
    type(" ");
    press(enter);
    run(editReminders);

    // Compared with the start, 1 and 3 were marked, 2 was cleared, 4 and 5 were left alone, and 6
    // went from 0 to 2. Entry 0 belongs to no line and keeps its 0.
    const std::array<Long, 7> selected{0, 2, 1, 2, 1, 1, 2};
    EXPECT_EQ(s.reminderSelected, selected);
    EXPECT_EQ(s.reminderTimes[1], " 2:00 PM");
    EXPECT_EQ(s.reminderTimes[2], "10:15 AM");
    EXPECT_EQ(s.reminderMessages[1], "123" + std::string(10, ' '));
    for (int k = 3; k <= 5; ++k) EXPECT_EQ(s.reminderTimes[k], noTime) << k;
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(s.reminderMessages[k], noMessage) << k;
    EXPECT_EQ(s.reminderMessages[6], "55" + std::string(11, ' '));
    // The power-failure line has no time field, so its time stays an empty string and is not
    // filled with blanks as the times of the reminders are.
    EXPECT_EQ(s.reminderTimes[6], "");
    EXPECT_EQ(s.reminderHashMode, 1);

    // The file holds three lines for each of the entries 1 to 6: the mark as a number, then the
    // time and the message in double quotes. The pager mode is the last line, and each line ends
    // in CR LF. Entry 0 is not written.
    std::string bytes = "2\r\n\" 2:00 PM\"\r\n\"123          \"\r\n";
    bytes += "1\r\n\"10:15 AM\"\r\n\"" + noMessage + "\"\r\n";
    bytes += "2\r\n\"" + noTime + "\"\r\n\"" + noMessage + "\"\r\n";
    for (int k = 4; k <= 5; ++k) bytes += "1\r\n\"" + noTime + "\"\r\n\"" + noMessage + "\"\r\n";
    bytes += "2\r\n\"\"\r\n\"55           \"\r\n1\r\n";
    EXPECT_EQ(sim.files.content(remindersFileName), bytes);
}

// The cursor never leaves the time before ENTER, so ENTER itself has to normalise it. Otherwise
// the raw 14:00 would be stored.
TEST_F(ReminderEditorTest, EnterChecksTheTimeTheCursorIsIn) {
    press(tab);
    type("14:00");
    press(enter);
    run(editReminders);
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
    // Any content would do here, since it is only compared. Finding it unchanged shows that ESC
    // did not write the file, not even with the old values.
    sim.files.put(remindersFileName, "old file");
    type(" ");
    press(tab);
    type("14:00");
    press(tab);
    type("77");
    press(down, 4);
    type("X");
    press(escape);
    run(editReminders);
    EXPECT_EQ(sim.files.content(remindersFileName), "old file");
    EXPECT_EQ(s.reminderSelected, before.reminderSelected);
    EXPECT_EQ(s.reminderTimes, before.reminderTimes);
    EXPECT_EQ(s.reminderMessages, before.reminderMessages);
    EXPECT_EQ(s.reminderHashMode, before.reminderHashMode);
}

// F10 leaves by throwing ExitProgram through the form. The settings are written on the way out,
// but the mark and the time just entered reach neither the state nor a reminders file.
TEST_F(ReminderEditorTest, F10EndsTheProgramWithoutSavingTheForm) {
    program.s.startupDone = 1;
    const State before = program.s;
    type("X");
    press(tab);
    type("14:00");
    press(ScriptedKeys::functionKey(10));
    press(enter);
    EXPECT_THROW(run(editReminders), ExitProgram);
    EXPECT_TRUE(sim.files.exists(settingsFileName));
    EXPECT_FALSE(sim.files.exists(remindersFileName));
    EXPECT_EQ(program.s.reminderSelected, before.reminderSelected);
    EXPECT_EQ(program.s.reminderTimes, before.reminderTimes);
}

class ReminderRefusedKey : public ReminderEditorTest, public ::testing::WithParamInterface<std::string> {};

// A double quote would cut a stored text short; a control character
// (Ctrl-K, Ctrl-U) would be stored and dialled.
TEST_P(ReminderRefusedKey, IsRefusedWithABeepInTimesAndMessages) {
    press(tab);
    // The refused key comes in the middle, so the test also shows that typing goes on as if it had
    // not been pressed: "2:" and "00p" still join to 2:00p, stored as " 2:00 PM".
    type("2:" + GetParam() + "00p");
    press(tab);
    type("1" + GetParam() + "2");
    press(enter);
    run(editReminders);
    // One beep for the key in the time and one for the key in the message.
    EXPECT_EQ(program.screen.beepCount(), 2u);
    EXPECT_EQ(program.s.reminderTimes[1], " 2:00 PM");
    EXPECT_EQ(program.s.reminderMessages[1], "12" + std::string(11, ' '));
}

INSTANTIATE_TEST_SUITE_P(QuoteAndControl, ReminderRefusedKey, ::testing::Values("\"", "\x0b", "\x15"));

// The form shows 13 columns of a message, so storing what is on the screen would shorten the
// longer ones. The texts of 20 and 15 characters that were not edited must come through ENTER
// whole.
TEST_F(ReminderEditorTest, AMessageWiderThanItsFieldIsKeptWholeUnlessChanged) {
    program.s.reminderMessages[1] = std::string(20, '1');
    program.s.reminderMessages[2] = std::string(20, '2');
    program.s.reminderMessages[6] = std::string(15, '6');
    press(down);
    press(tab, 2);
    type("9");
    press(enter);
    run(editReminders);
    EXPECT_EQ(program.s.reminderMessages[1], std::string(20, '1'));
    // An edited message is stored as the field shows it: the 9 and twelve of the old characters
    // make 13, and the part beyond the field is dropped.
    EXPECT_EQ(program.s.reminderMessages[2], "9" + std::string(12, '2'));
    EXPECT_EQ(program.s.reminderMessages[6], std::string(15, '6'));
}

}  // namespace
}  // namespace telomira::testing
