#include "platform/screen.h"

#include <algorithm>

namespace telomira {

void Screen::setTextWindow(int topRow) {
    windowTop_ = std::clamp(topRow, 1, rows);
    if (cursorRow_ < windowTop_) moveCursor(windowTop_, 1);
}

std::uint8_t Screen::attribute() const {
    return static_cast<std::uint8_t>(static_cast<int>(foreground_) | (static_cast<int>(background_) << 4));
}

void Screen::clearWindow() {
    for (int r = windowTop_; r <= rows; ++r) cells_[r - 1].fill(Cell{' ', attribute()});
    moveCursor(windowTop_, 1);
}

void Screen::setColours(Colour foreground, Colour background) {
    foreground_ = static_cast<Colour>(static_cast<int>(foreground) & 0x0F);
    background_ = static_cast<Colour>(static_cast<int>(background) & 0x07);
}

void Screen::moveCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, rows);
    cursorColumn_ = std::clamp(column, 1, columns);
    wrapPending_ = false;
}

void Screen::scrollWindow() {
    for (int r = windowTop_; r < rows; ++r) cells_[r - 1] = cells_[r];
    cells_[rows - 1].fill(Cell{' ', attribute()});
}

void Screen::newLine() {
    wrapPending_ = false;
    cursorColumn_ = 1;
    if (cursorRow_ < rows)
        ++cursorRow_;
    else
        scrollWindow();
}

void Screen::writeText(std::string_view text, bool endOfLine) {
    for (char c : text) {
        if (c == '\r') {
            newLine();
            continue;
        }
        if (wrapPending_) newLine();
        cells_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{static_cast<std::uint8_t>(c), attribute()};
        if (cursorColumn_ == columns)
            wrapPending_ = true;
        else
            ++cursorColumn_;
    }
    if (endOfLine) newLine();
}

std::uint8_t Screen::charAt(int row, int column) const {
    if (row < 1 || row > rows || column < 1 || column > columns) return ' ';
    return cells_[row - 1][column - 1].ch;
}

std::uint8_t Screen::attributeAt(int row, int column) const {
    if (row < 1 || row > rows || column < 1 || column > columns) return 0;
    return cells_[row - 1][column - 1].attr;
}

std::string Screen::text(int row, int column, int width) const {
    std::string out;
    for (int c = column; c < column + width && c <= columns; ++c) out += static_cast<char>(charAt(row, c));
    return out;
}

}  // namespace telomira
