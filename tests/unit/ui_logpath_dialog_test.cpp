#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/log_path_dialog.h"
#include "unit/ui_fixture.h"

namespace telomira::testing {
namespace {

// The row is 1 + 50 + 1 = 52 columns wide and is compared from screen column 15, so index i of the
// string is column 15 + i.
std::string frameLine(char first, char interior, char last) {
    return std::string(1, first) + std::string(50, interior) + std::string(1, last);
}

using LogPathDialogTest = UiTest;

TEST_F(LogPathDialogTest, DrawsTheFrameTheFieldAndTheCurrentPath) {
    program.s.logPath = "C:\\LOGS\\";
    // The menu rows above the dialog stay as they are.
    program.screen.moveCursor(1, 2);
    program.screen.writeText("Log File:");
    // Queued before Escape, so it records the cursor while the dialog still waits. The text and
    // colour checks run after the dialog has ended and rely on its drawing staying on the screen.
    auto opened = probe();
    press(escape);
    run(editLogPath);

    EXPECT_EQ(text(1, 2, 9), "Log File:");
    EXPECT_EQ(text(5, 15, 52), frameLine('\xC9', '\xCD', '\xBB'));
    std::string prompt = frameLine('\xBA', ' ', '\xBA');
    prompt.replace(3, 27, "Enter New Path for LogFile:");
    EXPECT_EQ(text(6, 15, 52), prompt);
    std::string field = frameLine('\xBA', ' ', '\xBA');
    // The brackets stand in columns 18 and 51 and leave 32 columns for the path, 19 to 50. The 8
    // characters of this path leave 24 blanks.
    field.replace(3, 34, "[C:\\LOGS\\" + std::string(24, ' ') + "]");
    EXPECT_EQ(text(8, 15, 52), field);
    EXPECT_EQ(text(10, 15, 52), frameLine('\xCC', '\xCD', '\xB9'));
    std::string buttons = frameLine('\xBA', ' ', '\xBA');
    buttons.replace(24, 12, "<ESC=CANCEL>");
    buttons.replace(41, 10, "<ENTER=OK>");
    EXPECT_EQ(text(11, 15, 52), buttons);
    EXPECT_EQ(text(12, 15, 52), frameLine('\xC8', '\xCD', '\xBC'));

    EXPECT_EQ(attr(6, 18), whiteOnBlue);
    EXPECT_EQ(attr(8, 18), yellowOnBlue);
    EXPECT_EQ(attr(8, 19), whiteOnBlue);
    // Column 40 is the E of ESC and column 57 the E of ENTER. The first is yellow, the second
    // white between yellow brackets in columns 56 and 65.
    EXPECT_EQ(attr(11, 40), yellowOnBlue);
    EXPECT_EQ(attr(11, 56), yellowOnBlue);
    EXPECT_EQ(attr(11, 57), whiteOnBlue);
    EXPECT_EQ(attr(11, 65), yellowOnBlue);
    EXPECT_EQ(attr(3, 1), yellowOnBlack);
    EXPECT_EQ(attr(13, 40), yellowOnBlack);
    ASSERT_TRUE(opened->seen);
    EXPECT_EQ(opened->row, 8);
    // The field starts in column 19 and the path has 8 characters, so the cursor opens right
    // behind it, at 19 + 8 = 27.
    EXPECT_EQ(opened->col, 27);
    EXPECT_TRUE(program.screen.cursorVisible());
}

struct PathCase {
    std::string name;
    std::string before;
    // Just queues keys; the test body calls run afterwards, once the starting path is set.
    std::function<void(UiTest&)> keys;
    std::string after;
    unsigned beeps = 0;
};

class LogPathDialogEditing : public UiTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(LogPathDialogEditing, SetsTheTypedPath) {
    const PathCase& c = GetParam();
    program.s.logPath = c.before;
    c.keys(*this);
    run(editLogPath);
    EXPECT_EQ(program.s.logPath, c.after);
    EXPECT_EQ(program.screen.beepCount(), c.beeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, LogPathDialogEditing,
    ::testing::Values(
        PathCase{"EscapeKeepsThePath", "C:\\OLD\\",
                 [](UiTest& t) {
                     // On the screen the field becomes C:\ONEW, which Escape then discards.
                     t.press(backspace, 3);
                     t.type("NEW");
                     t.press(escape);
                 },
                 "C:\\OLD\\"},
        PathCase{"EnterOnAnUntouchedFieldKeepsThePath", "C:\\OLD\\", [](UiTest& t) { t.press(enter); },
                 "C:\\OLD\\"},
        PathCase{"BackspaceToTheStartEmptiesIt", "AB",
                 [](UiTest& t) {
                     t.press(backspace, 2);
                     t.press(enter);
                 },
                 ""},
        PathCase{"BlanksAreDropped", "",
                 [](UiTest& t) {
                     t.type("C:\\MY LOGS\\");
                     t.press(enter);
                 },
                 "C:\\MYLOGS\\"},
        PathCase{"Column50IsTheLastThatTakesACharacter", "",
                 [](UiTest& t) {
                     // The 31 letters fill columns 19 to 49, b takes column 50, and c is dropped
                     // without a beep.
                     t.type(std::string(31, 'a') + "bc");
                     t.press(enter);
                 },
                 std::string(31, 'a') + "b"},
        PathCase{"UpAndDownChangeNothing", "AB",
                 [](UiTest& t) {
                     t.press(up);
                     t.press(down);
                     t.type("C");
                     t.press(enter);
                 },
                 "ABC"},
        PathCase{"LeftMovesBackWithoutErasing", "ABC",
                 [](UiTest& t) {
                     // From behind the C the cursor goes back to the B, and X overwrites it
                     // instead of being inserted.
                     t.press(left, 2);
                     t.type("X");
                     t.press(enter);
                 },
                 "AXC"},
        PathCase{"TabAndRightMoveForward", "ABCD",
                 [](UiTest& t) {
                     t.press(left, 4);
                     t.press(tab);
                     t.press(right);
                     t.type("X");
                     t.press(enter);
                 },
                 "ABXD"},
        PathCase{"RightStopsOnTheClosingBracket", "",
                 [](UiTest& t) {
                     // 32 steps reach the closing bracket in column 51 and the other 8 do nothing.
                     // Z is not taken there; after one step left, Y lands in column 50, and the
                     // blanks before it are dropped.
                     t.press(right, 40);
                     t.type("Z");
                     t.press(left);
                     t.type("Y");
                     t.press(enter);
                 },
                 "Y"},
        PathCase{"BackspaceAndLeftStopAtTheFieldStart", "",
                 [](UiTest& t) {
                     t.press(backspace);
                     t.press(left);
                     t.type("A");
                     t.press(enter);
                 },
                 "A"},
        PathCase{"ExtendedKeysAreIgnored", "A",
                 [](UiTest& t) {
                     t.press(ScriptedKeys::functionKey(2));
                     // The brace list keeps the leading zero byte, which a plain string literal
                     // would end at.
                     t.press(KeyEvent{std::string{'\0', 'G'}});  // Home
                     t.type("B");
                     t.press(enter);
                 },
                 "AB"},
        PathCase{"ADoubleQuoteIsRefused", "",
                 [](UiTest& t) {
                     t.type("A\"B");
                     t.press(enter);
                 },
                 "AB", 1},
        PathCase{"ControlCharactersAreRefused", "",
                 [](UiTest& t) {
                     // The literal is split because \x01B would be read as one longer hex escape.
                     // The control byte and the line feed account for the two beeps.
                     t.type("A\x01" "B\n");
                     t.press(enter);
                 },
                 "AB", 2}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });
// clang-format on

TEST_F(LogPathDialogTest, ReopeningShowsTheLastPathEntered) {
    type("D:\\X\\");
    press(enter);
    run(editLogPath);
    press(escape);
    run(editLogPath);
    EXPECT_EQ(text(8, 19, 6), "D:\\X\\ ");
    EXPECT_EQ(program.s.logPath, "D:\\X\\");
}

TEST_F(LogPathDialogTest, EnterAndEscapeLeaveTheirOutcomeInCurrentField) {
    press(enter);
    run(editLogPath);
    EXPECT_EQ(program.s.currentField, 3);
    press(escape);
    run(editLogPath);
    EXPECT_EQ(program.s.currentField, 2);
}

TEST_F(LogPathDialogTest, F10EndsTheProgramAndLeavesThePath) {
    program.s.logPath = "OLD";
    type("NEW");
    press(ScriptedKeys::functionKey(10));
    // Queued behind F10 to show that the exit comes first: had this Enter been handled, the path
    // would have changed.
    press(enter);
    EXPECT_THROW(run(editLogPath), ExitProgram);
    EXPECT_EQ(program.s.logPath, "OLD");
}

}  // namespace
}  // namespace telomira::testing
