#include "ui/status_panel.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/program.h"
#include "core/status.h"

namespace telomira {
namespace {

// Where a mark starts when the entry leaves room for it: a blank after the
// state texts of fixed width, which end in column 62.
constexpr std::size_t markColumn = 64;

// Where a mark of `width` columns goes beside an entry text of `length`:
// from column 64, cut at the row's end when wider than the room there; an
// entry that reaches past column 62 pushes it right, and where the row then
// has no room for all of it, it is not shown.
std::optional<std::size_t> markColumnFor(std::size_t length, std::size_t width) {
    const std::size_t column = std::max(markColumn, length + 2);
    if (column == markColumn || column + width <= static_cast<std::size_t>(Screen::columns) + 1) return column;
    return std::nullopt;
}

// Draws the marks of the entries in view. The entries are walked newest
// first, each taking as many rows as its text fills.
void showMarks(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    if (s.entryMarks.empty() || s.lineBreak.empty()) return;
    const Colour foreground = screen.foreground(), background = screen.background();
    const int cursorRow = screen.cursorRow(), cursorColumn = screen.cursorColumn();
    // The printed text ended with an end of line: the cursor is on the row
    // below the last entry (or on row 25 after the window scrolled).
    int nextRow = cursorRow;
    std::int64_t entry = currentEntry(s);
    std::size_t end = s.statusLine.size();
    while (nextRow > screen.textWindowTop()) {
        const std::size_t lastBreak = end == 0 ? std::string::npos : s.statusLine.rfind(s.lineBreak, end - 1);
        const std::size_t start = lastBreak == std::string::npos ? 0 : lastBreak + s.lineBreak.size();
        const std::size_t length = end - start;
        const int rows = std::max<int>(1, static_cast<int>((length + Screen::columns - 1) / Screen::columns));
        const int row = nextRow - rows;
        for (const State::EntryMark& mark : s.entryMarks) {
            if (mark.entry != entry || mark.text.empty() || row < screen.textWindowTop() || rows > 1) continue;
            if (const std::optional<std::size_t> column = markColumnFor(length, mark.text.size())) {
                screen.setColours(Colour::lightCyan, background);
                screen.moveCursor(row, static_cast<int>(*column));
                screen.writeText(mark.text.substr(0, static_cast<std::size_t>(Screen::columns) + 1 - *column));
            }
        }
        if (lastBreak == std::string::npos) break;
        nextRow = row;
        end = lastBreak;
        --entry;
    }
    screen.setColours(foreground, background);
    screen.moveCursor(cursorRow, cursorColumn);
}

void paintChangedStatus(Program& p) {
    if (p.s.statusChanged && p.s.statusInView) paintStatus(p);
}

}  // namespace

void paintStatus(Program& p) {
    p.screen.setTextWindow(8);
    // A notice placed before the current entry takes the row the entry was
    // shown on, and may be shorter: nothing of the entry may stay beside it.
    p.screen.clearWindow();
    p.screen.moveCursor(8, 1);
    p.screen.writeText(p.s.statusLine, true);
    showMarks(p);
    p.s.statusChanged = false;
}

void statusPanelInView(Program& p) {
    if (!p.beforePresent) p.beforePresent = [&p] { paintChangedStatus(p); };
    p.s.statusInView = true;
    p.s.statusChanged = true;
}

void statusPanelCovered(Program& p) { p.s.statusInView = false; }

}  // namespace telomira
