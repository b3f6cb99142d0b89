#include "platform/linux/real_painter.h"

#include <algorithm>
#include <utility>

namespace telomira {
namespace {

bool showsBlank(const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; }

// Where the cursor of a terminal that cannot hide it waits: on the last cell
// that shows a blank, so that it covers no character (the last cell of all
// when every cell shows one). Only moved there, nothing is written.
std::pair<int, int> parkingCell(const Screen& screen) {
    for (int row = Screen::rows; row >= 1; --row)
        for (int column = Screen::columns; column >= 1; --column)
            if (showsBlank(screen.cell(row, column))) return {row, column};
    return {Screen::rows, Screen::columns};
}

}  // namespace

std::string Painter::frame(const Screen& screen) {
    std::string out;
    paintCells(out, screen);
    if (!screen.cursorVisible() && codes_.hideCursor.empty()) {
        const auto [row, column] = parkingCell(screen);
        placeCursor(out, row, column);
    } else {
        placeCursor(out, std::clamp(screen.cursorRow(), 1, Screen::rows),
                    std::clamp(screen.cursorColumn(), 1, Screen::columns));
    }
    const int shown = screen.cursorVisible() ? 1 : 0;
    if (shown != cursorShown_) {
        out += shown ? codes_.showCursor : codes_.hideCursor;
        cursorShown_ = shown;
    }
    if (screen.beepCount() != beeps_) {
        // Beeps of pictures that were never sent sound once.
        beeps_ = screen.beepCount();
        out += codes_.bell;
    }
    return out;
}

std::string Painter::repaint(const Screen& screen) {
    std::string out;
    forget();
    paintCells(out, screen);
    return out;
}

void Painter::paintCells(std::string& out, const Screen& screen) {
    if (!known_) {
        out += codes_.attributes[0x07] + codes_.clear;
        attribute_ = 0x07;
        // The position after a clear is not relied on: -1 matches no cell, so the first write
        // begins with a move.
        cursorRow_ = cursorColumn_ = -1;
    }
    const bool lastChanged = !known_ || screen.cell(Screen::rows, Screen::columns) != shown_.back().back();
    for (int row = 1; row <= Screen::rows; ++row)
        for (int column = 1; column <= Screen::columns; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (known_ && cell == shown_[row - 1][column - 1]) continue;
            if (lastCellScrolls_ && row == Screen::rows && column == Screen::columns) continue;
            paintCell(out, row, column, cell);
        }
    if (lastCellScrolls_ && lastChanged && !codes_.insertBefore.empty()) paintLastCellByInsertion(out, screen);
    known_ = true;
}

void Painter::paintLastCellByInsertion(std::string& out, const Screen& screen) {
    constexpr int row = Screen::rows, column = Screen::columns - 1;
    const Cell& last = screen.cell(row, Screen::columns);
    const Cell& before = screen.cell(row, column);
    // Written one column early, then pushed into place by the glyph that
    // belongs there: the cursor never reaches the last column by a write.
    paintCell(out, row, column, last);
    // With 80 columns, the last glyph has just gone to column 79 and the cursor stands at 80. It
    // must return to 79, so that the insertion there pushes that glyph into column 80.
    placeCursor(out, row, column);
    setAttribute(out, before.attr);
    out += codes_.insertBefore + codes_.glyphs[before.ch] + codes_.insertAfter;
    shown_[row - 1][column - 1] = before;
    shown_[row - 1][column] = last;
    cursorRow_ = cursorColumn_ = -1;
}

void Painter::setAttribute(std::string& out, int attribute) {
    if (attribute == attribute_) return;
    out += codes_.attributes[attribute];
    attribute_ = attribute;
}

// Advancing the recorded column lets neighbours follow without a move: for changed cells 5, 6 and
// 7 of a row, only cell 5 needs one.
void Painter::paintCell(std::string& out, int row, int column, const Cell& cell) {
    placeCursor(out, row, column);
    setAttribute(out, cell.attr);
    out += codes_.glyphs[cell.ch];
    shown_[row - 1][column - 1] = cell;
    // After the last column the terminal may or may not have wrapped.
    if (column < Screen::columns)
        ++cursorColumn_;
    else
        cursorRow_ = cursorColumn_ = -1;
}

void Painter::placeCursor(std::string& out, int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    out += codes_.moveTo(row - 1, column - 1);
    cursorRow_ = row;
    cursorColumn_ = column;
}

}  // namespace telomira
