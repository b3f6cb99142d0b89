#include <gtest/gtest.h>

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
