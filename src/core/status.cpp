// The status text of the main screen and the operations that change it;
// each marks it changed for the panel to be painted (ui/status_panel.h).
#include <algorithm>
#include <vector>

#include "core/normalize_time.h"
#include "core/clock_texts.h"
#include "core/state.h"
#include "core/status.h"
#include "core/text_values.h"

namespace telomira {
namespace {

// Only the newest 17 entries can be seen; older finished entries beyond
// this many are dropped so that a long run does not grow the text.
constexpr std::size_t keptFinishedEntries = 100;

constexpr std::size_t noticeIndent = 4;
// The rows a notice is broken into: the panel's 80 columns less the indent.
constexpr std::size_t noticeWidth = 80 - noticeIndent;

// Counts the breaks that begin in [from, to). An empty break would be found at the same place for
// ever, hence the early 0.
std::size_t breaksIn(const State& s, std::size_t from, std::size_t to) {
    if (s.lineBreak.empty()) return 0;
    std::size_t count = 0;
    for (std::size_t at = s.statusLine.find(s.lineBreak, from); at != std::string::npos && at < to;
         at = s.statusLine.find(s.lineBreak, at + s.lineBreak.size()))
        ++count;
    return count;
}

// endOfDropped must lie just past a break, so that whole entries go. Their breaks are counted
// before the erase; the marks left keep their numbers, which count from the start of the run.
void dropEntries(State& s, std::size_t endOfDropped) {
    s.droppedEntries += static_cast<std::int64_t>(breaksIn(s, 0, endOfDropped));
    s.statusLine.erase(0, endOfDropped);
    std::erase_if(s.entryMarks, [&](const State::EntryMark& m) { return m.entry < s.droppedEntries; });
}

// Walks back from the end over the breaks. The 101st one found ends the newest entry to drop, so
// 100 finished entries and the open one stay.
void boundStatusLine(State& s) {
    if (s.lineBreak.empty()) return;
    std::string& text = s.statusLine;
    std::size_t finished = 0;
    for (std::size_t at = text.rfind(s.lineBreak); at != std::string::npos; at = text.rfind(s.lineBreak, at - 1)) {
        if (++finished > keptFinishedEntries) {
            dropEntries(s, at + s.lineBreak.size());
            return;
        }
        // at - 1 would wrap round here and start the search from the end again.
        if (at == 0) return;
    }
}

}  // namespace

// Equals the text's length when the last entry is finished, since the next one would begin there.
std::size_t currentEntryStart(const State& s) {
    const std::size_t lastBreak = s.lineBreak.empty() ? std::string::npos : s.statusLine.rfind(s.lineBreak);
    return lastBreak == std::string::npos ? 0 : lastBreak + s.lineBreak.size();
}

// Numbers start at 0: with 5 entries dropped and 2 breaks in the text, the current entry is 7.
std::int64_t currentEntry(const State& s) {
    return s.droppedEntries + static_cast<std::int64_t>(breaksIn(s, 0, s.statusLine.size()));
}

void cutStatus(State& s, std::size_t n) {
    std::string& text = s.statusLine;
    text.erase(text.size() - std::min(n, text.size()));
    s.statusChanged = true;
}

// The bounding may erase text at the front, so offsets into statusLine taken before this call no
// longer hold after it.
void appendStatus(State& s, std::string_view text) {
    s.statusLine += text;
    boundStatusLine(s);
    s.statusChanged = true;
}

void cutCurrentEntry(State& s) { s.statusLine.erase(currentEntryStart(s)); }

void appendWaitingEntry(State& s, long callNumber) {
    appendStatus(s, std::string(static_cast<std::size_t>(std::max<int>(s.callNumberIndent, 0)), ' ') +
                        signedText(callNumber) + std::string(6, ' ') + s.clockText + "    Waiting");
}

// A notice goes in before an open entry, not after it, so that the entry stays last and can still
// be added to or cut.
void addStatusNotice(State& s, std::string_view text) {
    std::string& line = s.statusLine;
    std::string notice = std::string(text) + s.lineBreak;
    const bool entryOpen = !line.empty() && !line.ends_with(s.lineBreak);
    s.statusChanged = true;
    if (!entryOpen) {
        appendStatus(s, notice);
        return;
    }
    const std::size_t entryStart = currentEntryStart(s);
    // The current entry moves one down: so does its mark.
    const std::int64_t current = currentEntry(s);
    // current was taken before the insertion, whose break raises the entry's number by one.
    for (State::EntryMark& mark : s.entryMarks)
        if (mark.entry >= current) ++mark.entry;
    line.insert(entryStart, notice);
    boundStatusLine(s);
}

// Each row becomes an entry of its own. The rows keep their order because each goes in directly
// before the open entry, thus after the row before it.
void addIndentedNotice(State& s, std::string_view text) {
    const std::string indent(noticeIndent, ' ');
    for (const std::string& row : breakIntoRows(text, noticeWidth)) addStatusNotice(s, indent + row);
}

// Replaces the rows of the earlier notice only while they still stand directly before the current
// entry; otherwise they stay and the new text is added as another notice.
void updateIndentedNotice(State& s, std::string_view before, std::string_view text) {
    const std::vector<std::string> rows = breakIntoRows(before, noticeWidth);
    std::string shown;
    for (const std::string& row : rows) shown += std::string(noticeIndent, ' ') + row + s.lineBreak;
    const std::size_t entryStart = currentEntryStart(s);
    // The length is compared first, as the subtraction after it would wrap below zero.
    const bool newest = !rows.empty() && !s.lineBreak.empty() && entryStart >= shown.size() &&
                        s.statusLine.compare(entryStart - shown.size(), shown.size(), shown) == 0;
    if (newest) {
        // The entry after the rows (if one is open) moves up by as many.
        const std::int64_t current = currentEntry(s);
        // With two rows erased, a mark on open entry 9 goes to 7; three new rows then bring it to
        // 10.
        for (State::EntryMark& mark : s.entryMarks)
            if (mark.entry >= current) mark.entry -= static_cast<std::int64_t>(rows.size());
        s.statusLine.erase(entryStart - shown.size(), shown.size());
    }
    addIndentedNotice(s, text);
}

// An entry has one mark at most: a new text replaces the old.
void markCurrentEntry(State& s, std::string text) {
    const std::int64_t current = currentEntry(s);
    std::erase_if(s.entryMarks, [&](const State::EntryMark& m) { return m.entry == current; });
    s.entryMarks.push_back({current, std::move(text)});
    s.statusChanged = true;
}

std::string formattedClock(const Clock& clock) {
    std::string text = systemTime5(clock);
    normalizeTime(text);
    return text;
}

}  // namespace telomira
