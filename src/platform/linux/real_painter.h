// The bytes that bring a terminal from the picture it shows to a new one:
// only the cells that changed, each run of them after one cursor move, the
// colours switched only where they change, then the cursor and any beep.
// A terminal that cannot hide its cursor gets it on a cell showing a blank
// while the screen hides it.
// The escape sequences come from the terminal's description (TerminalCodes),
// so the painter itself is plain text work that tests can read.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/screen.h"

namespace telomira {

struct TerminalCodes {
    // The cursor to a row and column counted from 0.
    std::function<std::string(int row, int column)> moveTo;
    // What selects each cell attribute (foreground in bits 0-3, background
    // in bits 4-6) from any state the terminal is in.
    std::array<std::string, 256> attributes;
    // Each code page 437 byte as the terminal shows it.
    std::array<std::string, 256> glyphs;
    std::string reset;  // the terminal's default colours and attributes
    std::string clear;  // blanks the whole terminal in its default colours
    std::string hideCursor, showCursor, bell;
    // Around a glyph: what inserts it at the cursor, pushing the rest of the
    // row right (insert mode on and off, or insert-character before it);
    // both empty when the terminal cannot insert.
    std::string insertBefore, insertAfter;
};

class Painter {
public:
    explicit Painter(TerminalCodes codes) : codes_(std::move(codes)) {}

    // The terminal's content is unknown (a new size, other text on it): the
    // next frame clears it and draws every cell.
    void forget() { known_ = false; }
    // A terminal of exactly 80x25 that scrolls when its last cell is
    // written: that cell is never written. It is painted as curses does,
    // by writing its glyph one column to the left and inserting the glyph of
    // that column before it; a terminal that cannot insert keeps it as it is.
    void lastCellScrolls(bool scrolls) { lastCellScrolls_ = scrolls; }
    // The bytes from the picture last painted to this one; afterwards the
    // terminal is taken to show this one.
    std::string frame(const Screen& screen);
    // The cells of the picture alone on a cleared terminal (the exit that
    // keeps the last picture on the terminal's normal screen).
    std::string repaint(const Screen& screen);
    bool known() const { return known_; }
    bool cursorHidden() const { return cursorShown_ == 0; }
    const TerminalCodes& codes() const { return codes_; }

private:
    void paintCells(std::string& out, const Screen& screen);
    void paintCell(std::string& out, int row, int column, const Cell& cell);
    void paintLastCellByInsertion(std::string& out, const Screen& screen);
    void setAttribute(std::string& out, int attribute);
    void placeCursor(std::string& out, int row, int column);

    TerminalCodes codes_;
    std::array<std::array<Cell, Screen::columns>, Screen::rows> shown_{};
    bool known_ = false;
    bool lastCellScrolls_ = false;
    int attribute_ = -1;                      // the terminal's current attribute; -1 unknown
    int cursorRow_ = -1, cursorColumn_ = -1;  // where the terminal's cursor is (from 1); -1 unknown
    int cursorShown_ = -1;
    unsigned beeps_ = 0;
};

}  // namespace telomira
