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

void boundStatusLine(State& s) {
    if (s.lineBreak.empty()) return;
    std::string& text = s.statusLine;
    std::size_t finished = 0;
    for (std::size_t at = text.rfind(s.lineBreak); at != std::string::npos; at = text.rfind(s.lineBreak, at - 1)) {
        if (++finished > keptFinishedEntries) {
            text.erase(0, at + s.lineBreak.size());
            return;
        }
        if (at == 0) return;
    }
}

}  // namespace

void showStatus(Program& p) {
    p.screen.setTextWindow(8);
    // A notice placed before the current entry takes the row the entry was
    // shown on, and may be shorter: nothing of the entry may stay beside it.
    p.screen.clearWindow();
    p.screen.moveCursor(8, 1);
    p.screen.writeText(p.s.statusLine, true);
}

void cutStatus(Program& p, std::size_t n) {
    std::string& text = p.s.statusLine;
    text.erase(text.size() - std::min(n, text.size()));
}

void appendStatus(Program& p, std::string_view text) {
    p.s.statusLine += text;
    boundStatusLine(p.s);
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
    if (!entryOpen) {
        appendStatus(p, notice);
        return;
    }
    const std::size_t lastBreak = s.lineBreak.empty() ? std::string::npos : line.rfind(s.lineBreak);
    const std::size_t entryStart = lastBreak == std::string::npos ? 0 : lastBreak + s.lineBreak.size();
    line.insert(entryStart, notice);
    boundStatusLine(s);
}

std::string formattedClock(Program& p) {
    std::string clock = p.systemTime5();
    normalizeTime(clock);
    return clock;
}

}  // namespace telomira
