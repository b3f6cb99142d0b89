// The status text of the main screen and the operations that change it.
#include <algorithm>

#include "core/normalize_time.h"
#include "core/program.h"
#include "core/status.h"
#include "core/text_values.h"

namespace telomira {
namespace {

// Only the newest 17 entries can be seen; older finished entries beyond
// this many are dropped so that a long run does not grow the text.
constexpr std::size_t keptFinishedEntries = 100;

// Where a mark starts when the entry leaves room for it: a blank after the
// state texts of fixed width, which end in column 62.
constexpr std::size_t markColumn = 64;
constexpr std::size_t noticeIndent = 4;

std::size_t breaksIn(const State& s, std::size_t from, std::size_t to) {
    if (s.lineBreak.empty()) return 0;
    std::size_t count = 0;
    for (std::size_t at = s.statusLine.find(s.lineBreak, from); at != std::string::npos && at < to;
         at = s.statusLine.find(s.lineBreak, at + s.lineBreak.size()))
        ++count;
    return count;
}

// The number of the current (last) entry, counted from the run's first.
std::int64_t currentEntry(const State& s) {
    return s.droppedEntries + static_cast<std::int64_t>(breaksIn(s, 0, s.statusLine.size()));
}

void dropEntries(State& s, std::size_t endOfDropped) {
    s.droppedEntries += static_cast<std::int64_t>(breaksIn(s, 0, endOfDropped));
    s.statusLine.erase(0, endOfDropped);
    std::erase_if(s.entryMarks, [&](const State::EntryMark& m) { return m.entry < s.droppedEntries; });
}

void boundStatusLine(State& s) {
    if (s.lineBreak.empty()) return;
    std::string& text = s.statusLine;
    std::size_t finished = 0;
    for (std::size_t at = text.rfind(s.lineBreak); at != std::string::npos; at = text.rfind(s.lineBreak, at - 1)) {
        if (++finished > keptFinishedEntries) {
            dropEntries(s, at + s.lineBreak.size());
            return;
        }
        if (at == 0) return;
    }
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
            const std::size_t column = std::max(markColumn, length + 2);
            if (mark.entry != entry || mark.text.empty() || row < screen.textWindowTop() || rows > 1) continue;
            if (column > static_cast<std::size_t>(Screen::columns)) continue;
            screen.setColours(Colour::lightCyan, background);
            screen.moveCursor(row, static_cast<int>(column));
            screen.writeText(mark.text.substr(0, static_cast<std::size_t>(Screen::columns) + 1 - column));
        }
        if (lastBreak == std::string::npos) break;
        nextRow = row;
        end = lastBreak;
        --entry;
    }
    screen.setColours(foreground, background);
    screen.moveCursor(cursorRow, cursorColumn);
}

}  // namespace

void showStatus(Program& p) {
    p.screen.setTextWindow(8);
    // A notice placed before the current entry takes the row the entry was
    // shown on, and may be shorter: nothing of the entry may stay beside it.
    p.screen.clearWindow();
    p.screen.moveCursor(8, 1);
    p.screen.writeText(p.s.statusLine, true);
    showMarks(p);
    p.s.statusNoticeUnshown = false;
}

void cutStatus(Program& p, std::size_t n) {
    std::string& text = p.s.statusLine;
    text.erase(text.size() - std::min(n, text.size()));
}

void appendStatus(Program& p, std::string_view text) {
    p.s.statusLine += text;
    boundStatusLine(p.s);
}

void cutCurrentEntry(Program& p) {
    State& s = p.s;
    const std::size_t lastBreak = s.lineBreak.empty() ? std::string::npos : s.statusLine.rfind(s.lineBreak);
    s.statusLine.erase(lastBreak == std::string::npos ? 0 : lastBreak + s.lineBreak.size());
}

void appendWaitingEntry(Program& p, long callNumber) {
    const State& s = p.s;
    appendStatus(p, std::string(static_cast<std::size_t>(std::max<int>(s.callNumberIndent, 0)), ' ') +
                        signedText(callNumber) + std::string(6, ' ') + s.clockText + "    Waiting");
}

void addStatusNotice(Program& p, std::string_view text) {
    State& s = p.s;
    std::string& line = s.statusLine;
    std::string notice = std::string(text) + s.lineBreak;
    const bool entryOpen = !line.empty() && !line.ends_with(s.lineBreak);
    s.statusNoticeUnshown = true;
    if (!entryOpen) {
        appendStatus(p, notice);
        return;
    }
    const std::size_t lastBreak = s.lineBreak.empty() ? std::string::npos : line.rfind(s.lineBreak);
    const std::size_t entryStart = lastBreak == std::string::npos ? 0 : lastBreak + s.lineBreak.size();
    // The current entry moves one down: so does its mark.
    const std::int64_t current = currentEntry(s);
    for (State::EntryMark& mark : s.entryMarks)
        if (mark.entry >= current) ++mark.entry;
    line.insert(entryStart, notice);
    boundStatusLine(s);
}

void addIndentedNotice(Program& p, std::string_view text) {
    const std::string indent(noticeIndent, ' ');
    for (const std::string& row : breakIntoRows(text, static_cast<std::size_t>(Screen::columns) - noticeIndent))
        addStatusNotice(p, indent + row);
}

void markCurrentEntry(Program& p, std::string text) {
    State& s = p.s;
    const std::int64_t current = currentEntry(s);
    std::erase_if(s.entryMarks, [&](const State::EntryMark& m) { return m.entry == current; });
    s.entryMarks.push_back({current, std::move(text)});
}

std::string formattedClock(Program& p) {
    std::string clock = p.systemTime5();
    normalizeTime(clock);
    return clock;
}

}  // namespace telomira
