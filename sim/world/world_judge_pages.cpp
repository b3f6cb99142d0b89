// The checks of the pages that went out: each reported sent reached its
// pager, none went twice but where that is promised, and none was held
// longer than its delays allow.
#include <algorithm>

#include "sim/world/world_judge.h"

namespace telomira::world::oracle {

// A page-sent event says the pager got its page: the dial line before it,
// to that number, reached the pager.
void Judge::judgeReportedPages() {
    for (const SeenEvent& e : events_) {
        if (e.name != "page-sent") continue;
        const DialRecord* last = nullptr;
        for (const DialRecord& d : record_.dials)
            if (d.ms <= e.ms && pageOf(d.line) && pageOf(d.line)->number == e.dialled) last = &d;
        if (!last || last->delivered) continue;
        reportedNotSentMs_.push_back(e.ms);
        const bool ring = std::any_of(record_.ringsHandedOver.begin(), record_.ringsHandedOver.end(),
                                      [&](std::int64_t r) { return r >= last->ms && r <= e.ms; });
        add(e.ms,
            ring ? "a page reported sent that never reached the pager: a RING taken for the dial's result"
                 : "a page reported sent that never reached the pager",
            last->line + " (" + (e.call ? "call " + std::to_string(*e.call) : std::string("a page of its own")) +
                "): " + e.result);
    }
}

void Judge::judgeDuplicates(const CallFacts& c) {
    for (const auto& [number, sent] : c.delivered) {
        for (std::size_t i = 1; i < sent.size(); ++i) {
            if (runEndedWithin(sent[i - 1].second, sent[i].first)) continue;
            // A modem fault before the program had the first dial's result:
            // it could not tell the page had gone, and sent it once more.
            const bool told = std::any_of(events_.begin(), events_.end(), [&](const SeenEvent& e) {
                return e.name == "page-sent" && e.dialled == number && e.ms >= sent[i - 1].second &&
                       e.ms < sent[i].second;
            });
            if (!told) continue;
            const bool afterFault = std::any_of(events_.begin(), events_.end(), [&](const SeenEvent& e) {
                return e.name == "modem-offline" && e.ms >= sent[i - 1].second && e.ms <= sent[i].first;
            });
            add(sent[i].first, afterFault ? "a page sent twice after a modem fault" : "a page sent twice",
                callName(c) + " reached " + number + " at " + worldTime(sent[i - 1].first) + " and again");
        }
    }
}

// A page goes out within its delays: the begin-dial delay, the retries,
// the modem's recoveries; time the program was not running does not count.
void Judge::judgeDelay(const CallFacts& c) {
    if (c.delivered.empty() || c.event < 0) return;
    std::int64_t first = INT64_MAX;
    for (const auto& [number, sent] : c.delivered) first = std::min(first, sent.front().second);
    const std::int64_t from = events_[c.event].ms;
    std::int64_t down = 0;
    for (std::size_t r = 1; r < record_.runs.size(); ++r) {
        const std::int64_t gapFrom = std::max(from, record_.runs[r - 1].endMs);
        const std::int64_t gapTo = std::min(first, record_.runs[r].startMs);
        down += std::max<std::int64_t>(0, gapTo - gapFrom);
    }
    const WorldSettings& w = plan_.settings;
    const std::int64_t allowed =
        (w.beginDialSeconds + w.retryCount * (w.retryIntervalSeconds + 120)) * secondMs + 30 * minuteMs;
    if (first - from - down > allowed)
        add(first, "a page held longer than its delays allow",
            callName(c) + " waited " + std::to_string((first - from - down) / minuteMs) +
                " minutes of the program's time");
}

}  // namespace telomira::world::oracle
