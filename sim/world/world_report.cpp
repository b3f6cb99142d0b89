// The report of a world's run: its seed and settings, the violations the
// oracle found, and a readable timeline of the world's calls and faults and
// of what the program did (its runs, the dial lines and what became of
// them, the events, the call log's writes), each line with the world's
// clock and the wall clock the program saw.
#include <algorithm>
#include <cstdio>

#include "sim/world/world_oracle.h"

namespace telomira::world {
namespace {

// The timeline around a violation.
constexpr std::int64_t aroundMs = 10 * minuteMs;

// The timeline is gathered list by list, not in time order, so an entry carries its moment and its
// place of arrival for the later sort.
struct Entry {
    std::int64_t ms;
    int order;  // keeps entries of one moment in the order they came
    std::string text;
};

// Keeps a log write on one timeline line: tabs become visible separators, and carriage returns and
// line feeds are spelled out as escapes. A write cut short by a power cut can then be told by its
// missing \r\n at the end.
std::string shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\t')
            out += " | ";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The switch has no default, so a compiler that warns about switches can point out a new kind that
// was not given words here; the question mark is for a value outside the enumeration.
std::string outcomeText(const DialOutcome& o) {
    switch (o.kind) {
    case DialOutcome::Kind::result: return "result " + std::to_string(o.code);
    case DialOutcome::Kind::silent: return "no answer";
    case DialOutcome::Kind::garbage: return "noise";
    case DialOutcome::Kind::deviceLost: return "the device lost";
    case DialOutcome::Kind::connect: return "CONNECT";
    case DialOutcome::Kind::held: return "a call held by the far end";
    }
    return "?";
}

std::string runEndText(const ProgramRun& run) {
    switch (run.end) {
    case ProgramRun::End::killed: return "the run ends: killed";
    case ProgramRun::End::powerCut: return "the run ends: the power cut";
    case ProgramRun::End::quit: return "the run ends: F10";
    case ProgramRun::End::failed: return "the run ends: " + run.why;
    case ProgramRun::End::worldEnd: return "the world ends";
    }
    return "?";
}

// Merges the plan (what was meant to happen) with the record (what did). The lists are put in a
// fixed sequence, and that sequence decides which entry comes first when several share a
// millisecond: calls, the world's notes, runs, dials, events, log writes.
std::vector<Entry> timelineOf(const WorldPlan& plan, const WorldRecord& record) {
    std::vector<Entry> entries;
    int order = 0;
    auto put = [&](std::int64_t ms, std::string text) { entries.push_back({ms, order++, std::move(text)}); };
    // binary_search needs sorted input and the record is const, so a sorted copy is made.
    std::vector<std::int64_t> handed = record.ringsHandedOver;
    std::sort(handed.begin(), handed.end());
    for (const WorldCall& call : plan.calls) {
        int heard = 0;
        // Ring k is looked up at exactly firstRingMs + k * ringIntervalMs, so a ring counts as
        // heard when the modem noted that very millisecond. A call of three rings whose second one
        // was not handed over shows "(2 heard)".
        for (int k = 0; k < call.rings; ++k)
            heard += std::binary_search(handed.begin(), handed.end(), call.firstRingMs + k * ringIntervalMs) ? 1 : 0;
        const std::string text = describeCall(call);
        // Drops the lead of the description up to its first double space, since the entry gets its
        // own clock. describeCall has to keep that double space, or the cut falls in the wrong
        // place.
        put(call.firstRingMs, "world  " + text.substr(text.find("  ") + 2) + " (" + std::to_string(heard) + " heard)");
    }
    for (const TimedLine& h : record.happened) put(h.ms, "world  " + h.text);
    for (const ProgramRun& run : record.runs) {
        put(run.startMs, "run    the program starts");
        put(run.endMs, "run    " + runEndText(run));
    }
    for (const DialRecord& d : record.dials) {
        put(d.ms, "modem  " + d.line + "   (" + outcomeText(d.outcome) + ")");
        // A delivered page gets a second entry at its own moment, which may stand several lines
        // below the dial it belongs to.
        if (d.delivered) put(d.deliveredMs, "pager  got " + d.line);
    }
    for (const TimedLine& e : record.events) put(e.ms, "event  " + e.text);
    for (const TimedLine& w : record.logWrites) put(w.ms, "log    " + shown(w.text));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.ms != b.ms ? a.ms < b.ms : a.order < b.order; });
    return entries;
}

// Gives both clocks for a moment. The last skew at or before it wins, as the loop runs on without
// a break, so wallSkews must be in time order. With skews of 0 at the start and +1 hour from
// 10:00:00 on, a moment at 10:00:00 already shows 11:00:00.
std::string clockOf(const WorldPlan& plan, const WorldRecord& record, std::int64_t ms) {
    std::int64_t skew = 0;
    for (const WallSkew& w : record.wallSkews)
        if (w.atMs <= ms) skew = w.skewMs;
    const std::int64_t wall = plan.startWallMs + ms + skew;
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. A wall time of -1000 ms gives 23:59:59 this way, not a negative hour.
    const std::int64_t inDay = (wall % dayMs + dayMs) % dayMs;
    char text[32];
    std::snprintf(text, sizeof text, " [wall %02lld:%02lld:%02lld]", static_cast<long long>(inDay / hourMs),
                  static_cast<long long>(inDay % hourMs / minuteMs), static_cast<long long>(inDay % minuteMs / 1000));
    return worldTime(ms) + text;
}

}  // namespace

std::string worldReport(const WorldPlan& plan, const WorldRecord& record, const std::vector<Violation>& violations,
                        bool wholeTimeline) {
    std::string out = "world seed " + std::to_string(plan.seed) + ", " + std::to_string(plan.days) + " days, faults " +
                      plan.kinds.text() + "\n  " + describeSettings(plan.settings) + "\n";
    out += "  " + std::to_string(plan.calls.size()) + " calls, " + std::to_string(plan.events.size()) + " faults, " +
           std::to_string(record.runs.size()) + " runs of the program, " + std::to_string(record.dials.size()) +
           " dial lines\n  at most: " + std::to_string(record.mostStatusBytes) + " bytes of status text, " +
           std::to_string(record.mostPendingBytes) + " of the pending file, " +
           std::to_string(record.mostWaitingLogRecords) + " call-log records waiting, " +
           std::to_string(record.mostPagesFromLastRun) + " pages kept from a run before\n";
    out += std::to_string(violations.size()) + " violations\n";
    for (const Violation& v : violations)
        out += "  " + clockOf(plan, record, v.ms) + "  " + v.kind + ": " + v.text + "\n";
    // Stretches of the timeline to show, one or more violations in each. Overlapping ones are
    // merged with the last stretch alone, which relies on the violations coming in time order: at
    // 20 and 35 minutes they give 10 to 30 and 25 to 45, merged into 10 to 45.
    std::vector<std::pair<std::int64_t, std::int64_t>> windows;
    for (const Violation& v : violations) {
        const std::int64_t from = v.ms - aroundMs, to = v.ms + aroundMs;
        if (!windows.empty() && from <= windows.back().second)
            windows.back().second = std::max(windows.back().second, to);
        else
            windows.push_back({from, to});
    }
    const std::vector<Entry> entries = timelineOf(plan, record);
    out += wholeTimeline ? "timeline\n" : "timeline around the violations\n";
    // Entries and windows both run forward in time, so one index that moves ahead is enough; a
    // window is left behind once an entry lies past its end.
    std::size_t w = 0;
    bool gap = false;
    for (const Entry& e : entries) {
        while (!wholeTimeline && w < windows.size() && e.ms > windows[w].second) ++w;
        const bool inView = wholeTimeline || (w < windows.size() && e.ms >= windows[w].first);
        if (!inView) {
            gap = true;
            continue;
        }
        // A skipped stretch, however long, gives one line of dots, written when the next shown
        // entry comes. Entries skipped after the last window therefore leave no dots.
        if (std::exchange(gap, false)) out += "  ...\n";
        out += "  " + clockOf(plan, record, e.ms) + "  " + e.text + "\n";
    }
    return out;
}

}  // namespace telomira::world
