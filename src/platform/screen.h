// The virtual 25x80 text screen that the program draws on. Each cell holds a
// code page 437 byte and a colour attribute (foreground in bits 0-3,
// background in bits 4-6). Printing and scrolling are confined to a text
// window from a top row down to row 25. The grid is also the working copy of
// the forms: values are read back with charAt. A Display renders it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telomira {

// The 16 text colours, numbered as on the PC (blue 1, red 4, yellow 14,
// white 15); a background takes one of the first eight.
enum class Colour : std::uint8_t {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    lightGrey,
    darkGrey,
    lightBlue,
    lightGreen,
    lightCyan,
    lightRed,
    lightMagenta,
    yellow,
    white,
};

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

class Screen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    // Rows top to 25 become the text window; rows above stay untouched.
    void setTextWindow(int topRow);
    int textWindowTop() const { return windowTop_; }
    // Blanks in the current colours; the cursor goes to the window's first row.
    void clearWindow();
    void setColours(Colour foreground, Colour background);
    Colour foreground() const { return foreground_; }
    Colour background() const { return background_; }
    void moveCursor(int row, int column);
    void showCursor(bool on) { cursorVisible_ = on; }
    bool cursorVisible() const { return cursorVisible_; }
    // Writes at the cursor and advances it. A carriage return starts the next
    // row at column 1; after column 80 the text goes on in the next row; a
    // row below 25 scrolls the window up by one. With endOfLine the cursor
    // then moves to column 1 of the next row.
    void writeText(std::string_view text, bool endOfLine = false);
    std::uint8_t charAt(int row, int column) const;
    std::uint8_t attributeAt(int row, int column) const;
    const Cell& cell(int row, int column) const { return cells_[rowOrder_[row - 1]][column - 1]; }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    void beep() { ++beeps_; }
    // Beeps since the screen was made; the display sounds the new ones.
    unsigned beepCount() const { return beeps_; }
    // The characters of a row from a column, as text (for tests and reading back).
    std::string text(int row, int column = 1, int width = columns) const;

private:
    void newLine();
    void scrollWindow();
    // Walks the text as writeText lays it out from the cursor, counting the
    // new rows it begins (carriage returns and wraps) in newRows; stops just
    // after the stopAfter-th and returns how much of the text that took.
    std::size_t walkRows(std::string_view text, std::size_t stopAfter, std::size_t& newRows) const;
    // A write long enough to scroll the whole window away starts at the
    // rows that stay in view, on a cleared window: the same picture as
    // writing and scrolling every row, without the work.
    void skipRowsScrolledAway(std::string_view& text, bool& endOfLine);
    std::uint8_t attribute() const;
    std::array<Cell, columns>& row(int row) { return cells_[rowOrder_[row - 1]]; }

    std::array<std::array<Cell, columns>, rows> cells_{};
    // Which of cells_ is shown in each row: scrolling turns this order.
    std::array<std::uint8_t, rows> rowOrder_ = [] {
        std::array<std::uint8_t, rows> order{};
        for (int r = 0; r < rows; ++r) order[r] = static_cast<std::uint8_t>(r);
        return order;
    }();
    int windowTop_ = 1;
    Colour foreground_ = Colour::lightGrey, background_ = Colour::black;
    int cursorRow_ = 1, cursorColumn_ = 1;
    bool wrapPending_ = false;  // the last write filled column 80
    bool cursorVisible_ = true;
    unsigned beeps_ = 0;
};

}  // namespace telomira
