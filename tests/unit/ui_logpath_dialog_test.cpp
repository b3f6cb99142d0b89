#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/log_path_dialog.h"
#include "ui_phone_editor_fixture.h"

namespace telomira::testing {
namespace {

std::string frameLine(char first, char interior, char last) {
    return std::string(1, first) + std::string(50, interior) + std::string(1, last);
}

using LogPathDialogTest = EditorTest;

TEST_F(LogPathDialogTest, DrawsTheFrameTheFieldAndTheCurrentPath) {
    program.s.logPath = "C:\\LOGS\\";
    // The menu rows above the dialog stay as they are.
    program.screen.moveCursor(1, 2);
    program.screen.writeText("Log File:");
    auto opened = probe();
    escape();
    editLogPath(program);

    EXPECT_EQ(text(1, 2, 9), "Log File:");
    EXPECT_EQ(text(5, 15, 52), frameLine('\xC9', '\xCD', '\xBB'));
    std::string prompt = frameLine('\xBA', ' ', '\xBA');
    prompt.replace(3, 27, "Enter New Path for LogFile:");
    EXPECT_EQ(text(6, 15, 52), prompt);
    std::string field = frameLine('\xBA', ' ', '\xBA');
    field.replace(3, 34, "[C:\\LOGS\\" + std::string(24, ' ') + "]");
    EXPECT_EQ(text(8, 15, 52), field);
    EXPECT_EQ(text(10, 15, 52), frameLine('\xCC', '\xCD', '\xB9'));
    std::string buttons = frameLine('\xBA', ' ', '\xBA');
    buttons.replace(24, 12, "<ESC=CANCEL>");
    buttons.replace(41, 10, "<ENTER=OK>");
    EXPECT_EQ(text(11, 15, 52), buttons);
    EXPECT_EQ(text(12, 15, 52), frameLine('\xC8', '\xCD', '\xBC'));

    EXPECT_EQ(colourAt(6, 18), whiteOnBlue);
    EXPECT_EQ(colourAt(8, 18), yellowOnBlue);
    EXPECT_EQ(colourAt(8, 19), whiteOnBlue);
    EXPECT_EQ(colourAt(11, 40), yellowOnBlue);
    EXPECT_EQ(colourAt(11, 56), yellowOnBlue);
    EXPECT_EQ(colourAt(11, 57), whiteOnBlue);
    EXPECT_EQ(colourAt(11, 65), yellowOnBlue);
    EXPECT_EQ(colourAt(3, 1), yellowOnBlack);
    EXPECT_EQ(colourAt(13, 40), yellowOnBlack);
    ASSERT_TRUE(opened->seen);
    EXPECT_EQ(opened->row, 8);
    EXPECT_EQ(opened->col, 27);
    EXPECT_TRUE(program.screen.cursorVisible());
}

struct PathCase {
    std::string name;
    std::string before;
    std::function<void(EditorTest&)> keys;
    std::string after;
    unsigned beeps = 0;
};

class LogPathDialogEditing : public EditorTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(LogPathDialogEditing, SetsTheTypedPath) {
    const PathCase& c = GetParam();
    program.s.logPath = c.before;
    c.keys(*this);
    editLogPath(program);
    EXPECT_EQ(program.s.logPath, c.after);
    EXPECT_EQ(program.screen.beepCount(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LogPathDialogEditing,
    ::testing::Values(
        PathCase{"EscapeKeepsThePath", "C:\\OLD\\",
                 [](EditorTest& t) {
                     t.backspace(3);
                     t.type("NEW");
                     t.escape();
                 },
                 "C:\\OLD\\"},
        PathCase{"EnterOnAnUntouchedFieldKeepsThePath", "C:\\OLD\\", [](EditorTest& t) { t.enter(); },
                 "C:\\OLD\\"},
        PathCase{"BackspaceToTheStartEmptiesIt", "AB",
                 [](EditorTest& t) {
                     t.backspace(2);
                     t.enter();
                 },
                 ""},
        PathCase{"BlanksAreDropped", "",
                 [](EditorTest& t) {
                     t.type("C:\\MY LOGS\\");
                     t.enter();
                 },
                 "C:\\MYLOGS\\"},
        PathCase{"Column50IsTheLastThatTakesACharacter", "",
                 [](EditorTest& t) {
                     t.type(std::string(31, 'a') + "bc");
                     t.enter();
                 },
                 std::string(31, 'a') + "b"},
        PathCase{"UpAndDownChangeNothing", "AB",
                 [](EditorTest& t) {
                     t.up();
                     t.down();
                     t.type("C");
                     t.enter();
                 },
                 "ABC"},
        PathCase{"LeftMovesBackWithoutErasing", "ABC",
                 [](EditorTest& t) {
                     t.left(2);
                     t.type("X");
                     t.enter();
                 },
                 "AXC"},
        PathCase{"TabAndRightMoveForward", "ABCD",
                 [](EditorTest& t) {
                     t.left(4);
                     t.tab();
                     t.right();
                     t.type("X");
                     t.enter();
                 },
                 "ABXD"},
        PathCase{"RightStopsOnTheClosingBracket", "",
                 [](EditorTest& t) {
                     t.right(40);
                     t.type("Z");
                     t.left();
                     t.type("Y");
                     t.enter();
                 },
                 "Y"},
        PathCase{"BackspaceAndLeftStopAtTheFieldStart", "",
                 [](EditorTest& t) {
                     t.backspace();
                     t.left();
                     t.type("A");
                     t.enter();
                 },
                 "A"},
        PathCase{"ExtendedKeysAreIgnored", "A",
                 [](EditorTest& t) {
                     t.press(ScriptedKeys::functionKey(2));
                     t.press(KeyEvent{std::string{'\0', 'G'}});  // Home
                     t.type("B");
                     t.enter();
                 },
                 "AB"},
        PathCase{"ADoubleQuoteIsRefused", "",
                 [](EditorTest& t) {
                     t.type("A\"B");
                     t.enter();
                 },
                 "AB", 1},
        PathCase{"ControlCharactersAreRefused", "",
                 [](EditorTest& t) {
                     t.type("A\x01" "B\n");
                     t.enter();
                 },
                 "AB", 2}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST_F(LogPathDialogTest, ReopeningShowsTheLastPathEntered) {
    type("D:\\X\\");
    enter();
    editLogPath(program);
    escape();
    editLogPath(program);
    EXPECT_EQ(text(8, 19, 6), "D:\\X\\ ");
    EXPECT_EQ(program.s.logPath, "D:\\X\\");
}

TEST_F(LogPathDialogTest, EnterAndEscapeLeaveTheirOutcomeInCurrentField) {
    enter();
    editLogPath(program);
    EXPECT_EQ(program.s.currentField, 3);
    escape();
    editLogPath(program);
    EXPECT_EQ(program.s.currentField, 2);
}

TEST_F(LogPathDialogTest, F10EndsTheProgramAndLeavesThePath) {
    program.s.logPath = "OLD";
    type("NEW");
    press(ScriptedKeys::functionKey(10));
    enter();
    EXPECT_THROW(editLogPath(program), ExitProgram);
    EXPECT_EQ(program.s.logPath, "OLD");
}

}  // namespace
}  // namespace telomira::testing
