#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"

namespace telomira {
namespace {

TEST(Screen, CarriageReturnsStartNewRowsAndScrollInsideTheWindow) {
    Screen screen;
    screen.moveCursor(5, 1);
    screen.writeText("above");
    screen.setTextWindow(8);
    screen.moveCursor(8, 1);
    std::string text;
    for (int i = 1; i <= 20; ++i) text += (i > 1 ? "\r" : "") + ("entry " + std::to_string(i));
    screen.writeText(text, true);
    // 20 rows written into an 18-row window plus the end of line: the last
    // row is empty and everything scrolled up, the row above the window not.
    EXPECT_EQ(screen.text(5, 1, 5), "above");
    EXPECT_EQ(screen.text(24, 1, 8), "entry 20");
    EXPECT_EQ(screen.text(25, 1, 8), "        ");
    EXPECT_EQ(screen.text(8, 1, 8), "entry 4 ");
}

std::string rowsOf(int count, const std::string& row, bool carriageReturns) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (carriageReturns && i > 1 ? "\r" : "") + row + std::to_string(i);
    return text;
}

// A screen with text in every row, so that a row left unwritten shows.
Screen filledScreen(int windowTop) {
    Screen screen;
    screen.setColours(Colour::lightGreen, Colour::red);
    for (int r = 1; r <= Screen::rows; ++r) {
        screen.moveCursor(r, 1);
        screen.writeText("old row " + std::to_string(r));
    }
    screen.setTextWindow(windowTop);
    screen.setColours(Colour::yellow, Colour::blue);
    return screen;
}

// A write that scrolls the whole window away shows what the same characters
// written one at a time show: the rows above the window, the rows scrolled
// in (blank in the colours of the write), the cursor and a pending wrap.
TEST(Screen, ALongWriteShowsWhatWritingItCharacterByCharacterShows) {
    struct Case {
        const char* what;
        int windowTop, row, column;
        std::string text;
        bool endOfLine;
    };
    const std::vector<Case> cases = {
        {"a hundred status entries", 8, 8, 1, rowsOf(100, "     12:00 PM    4    Call Sent Successfully ", true), true},
        {"long rows that wrap", 8, 20, 70, rowsOf(30, std::string(95, 'w'), false), false},
        {"rows that end in column 80", 20, 25, 1, std::string(80 * 9, 'x'), false},
        {"carriage returns after a full row", 20, 25, 1, std::string(80, 'x') + "\r\r" + rowsOf(8, "e", true), true},
        {"a window of one row", 25, 25, 5, "ab\rcd\r\ref", true},
        {"the cursor above the window", 10, 3, 1, rowsOf(40, "row ", true), true},
        {"exactly the window's height at the bottom", 8, 25, 1, rowsOf(18, "r", true), false},
        {"one row less than the window's height", 8, 25, 1, rowsOf(17, "r", true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen atOnce = filledScreen(c.windowTop), oneByOne = filledScreen(c.windowTop);
        atOnce.moveCursor(c.row, c.column);
        oneByOne.moveCursor(c.row, c.column);
        atOnce.writeText(c.text, c.endOfLine);
        for (const char ch : c.text) oneByOne.writeText(std::string(1, ch));
        if (c.endOfLine) oneByOne.writeText("", true);
        // The next character shows whether a wrap was pending.
        atOnce.writeText("Z");
        oneByOne.writeText("Z");
        for (int r = 1; r <= Screen::rows; ++r)
            for (int col = 1; col <= Screen::columns; ++col)
                ASSERT_EQ(atOnce.cell(r, col), oneByOne.cell(r, col)) << "row " << r << ", column " << col;
        EXPECT_EQ(atOnce.cursorRow(), oneByOne.cursorRow());
        EXPECT_EQ(atOnce.cursorColumn(), oneByOne.cursorColumn());
    }
}

TEST(Screen, EightyCharactersAndAnEndOfLineTakeOneRow) {
    Screen screen;
    screen.moveCursor(1, 1);
    screen.writeText(std::string(80, 'x'), true);
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1);
    screen.writeText(std::string(81, 'y'));
    EXPECT_EQ(screen.charAt(3, 1), 'y');
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(Screen, ColoursAndCharAt) {
    Screen screen;
    screen.setColours(Colour::yellow, Colour::blue);
    screen.moveCursor(3, 10);
    screen.writeText("\xC9");
    EXPECT_EQ(screen.charAt(3, 10), 0xC9);
    EXPECT_EQ(screen.attributeAt(3, 10), 0x1E);
    EXPECT_EQ(screen.cursorColumn(), 11);
}

}  // namespace
}  // namespace telomira
