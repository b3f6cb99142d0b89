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
    for (int r = windowTop_; r <= rows; ++r) row(r).fill(Cell{' ', attribute()});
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
    // The window's rows move up by turning the row order, not by copying cells.
    std::rotate(rowOrder_.begin() + (windowTop_ - 1), rowOrder_.begin() + windowTop_, rowOrder_.end());
    row(rows).fill(Cell{' ', attribute()});
}

void Screen::newLine() {
    wrapPending_ = false;
    cursorColumn_ = 1;
    if (cursorRow_ < rows)
        ++cursorRow_;
    else
        scrollWindow();
}

std::size_t Screen::walkRows(std::string_view text, std::size_t stopAfter, std::size_t& newRows) const {
    int column = cursorColumn_;
    bool wrapPending = wrapPending_;
    newRows = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\r' || wrapPending) {
            if (text[at] == '\r') ++at;
            column = 1;
            wrapPending = false;
            if (++newRows == stopAfter) return at;
            continue;
        }
        const auto room = static_cast<std::size_t>(columns - column + 1);
        const std::size_t run = std::min(text.find('\r', at) - at, std::min(room, text.size() - at));
        at += run;
        column += static_cast<int>(run);
        if (column > columns) {
            column = columns;
            wrapPending = true;
        }
    }
    return at;
}

void Screen::skipRowsScrolledAway(std::string_view& text, bool& endOfLine) {
    // Rows the cursor passes above the window are written, not scrolled.
    if (cursorRow_ < windowTop_) return;
    const auto height = static_cast<std::size_t>(rows - windowTop_ + 1);
    std::size_t inText = 0;
    walkRows(text, std::string_view::npos, inText);
    const std::size_t newRows = inText + (endOfLine ? 1 : 0);
    // The first new rows move the cursor down to row 25, the others scroll.
    if (newRows < height + static_cast<std::size_t>(rows - cursorRow_)) return;
    // The window then shows only the last rows, each begun blank by a
    // scroll: start with a blank window at the first of those rows.
    const std::size_t firstKept = newRows - height + 1;
    if (firstKept > inText) {
        text = {};
        endOfLine = false;
    } else {
        std::size_t skipped = 0;
        text.remove_prefix(walkRows(text, firstKept, skipped));
    }
    clearWindow();
}

void Screen::writeText(std::string_view text, bool endOfLine) {
    skipRowsScrolledAway(text, endOfLine);
    const std::uint8_t attr = attribute();
    while (!text.empty()) {
        if (text.front() == '\r') {
            newLine();
            text.remove_prefix(1);
            continue;
        }
        if (wrapPending_) newLine();
        // The characters up to the next carriage return that fit in this row.
        const auto room = static_cast<std::size_t>(columns - cursorColumn_ + 1);
        const std::size_t run = std::min({text.find('\r'), room, text.size()});
        auto cell = row(cursorRow_).begin() + (cursorColumn_ - 1);
        for (const char c : text.substr(0, run)) *cell++ = Cell{static_cast<std::uint8_t>(c), attr};
        text.remove_prefix(run);
        cursorColumn_ += static_cast<int>(run);
        if (cursorColumn_ > columns) {
            cursorColumn_ = columns;  // the next character starts the next row
            wrapPending_ = true;
        }
    }
    if (endOfLine) newLine();
}

std::uint8_t Screen::charAt(int row, int column) const {
    if (row < 1 || row > rows || column < 1 || column > columns) return ' ';
    return cell(row, column).ch;
}

std::uint8_t Screen::attributeAt(int row, int column) const {
    if (row < 1 || row > rows || column < 1 || column > columns) return 0;
    return cell(row, column).attr;
}

std::string Screen::text(int row, int column, int width) const {
    std::string out;
    for (int c = column; c < column + width && c <= columns; ++c) out += static_cast<char>(charAt(row, c));
    return out;
}

}  // namespace telomira
