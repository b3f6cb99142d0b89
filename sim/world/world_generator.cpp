// The world of a seed. Everything is drawn from one generator started from
// that number, with arithmetic of our own on its raw numbers (the standard
// distributions may differ between library versions), so that a seed names
// the same world wherever it is run. Faults fall at random moments, and
// more often than by chance where they matter: in the life of a call (its
// rings, its begin-dial delay, its dial), at a reminder's minute, a full
// disk while a call is decided with the program ended soon after.
#include <algorithm>
#include <cstdio>
#include <random>

#include "sim/world/world.h"

namespace telomira::world {
namespace {

// The quiet after a call's last ring before the next may ring (a shorter
// gap is one call to anybody).
constexpr std::int64_t gapAfterCallMs = 12 * secondMs;
// Nothing new happens in the world's last hours, so that what was begun can end.
constexpr std::int64_t quietEndMs = 3 * hourMs;

struct Random {
    explicit Random(std::uint64_t seed) : engine(seed) {}
    // 0 to n - 1.
    std::int64_t below(std::int64_t n) {
        return n <= 1 ? 0 : static_cast<std::int64_t>(engine() % static_cast<std::uint64_t>(n));
    }
    std::int64_t between(std::int64_t low, std::int64_t high) { return low + below(high - low + 1); }
    double unit() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // A gap between events that come `perDay` times a day on average.
    std::int64_t gapMs(double perDay) {
        const auto meanMs = static_cast<std::int64_t>(static_cast<double>(dayMs) / perDay);
        return between(meanMs / 10, 2 * meanMs - meanMs / 10);
    }
    template <typename T, std::size_t n>
    const T& pick(const T (&items)[n]) {
        return items[below(static_cast<std::int64_t>(n))];
    }
    template <typename T>
    const T& pick(const T* items, std::size_t n) {
        return items[below(static_cast<std::int64_t>(n))];
    }
    std::mt19937_64 engine;
};

// Faults a day of each kind, when switched on.
double perDay(FaultKind kind) {
    switch (kind) {
    case FaultKind::garbage: return 3;
    case FaultKind::silence: return 1;
    case FaultKind::deviceLost: return 1;
    case FaultKind::doubleReplies: return 2;
    case FaultKind::lateNoCarrier: return 2;
    case FaultKind::busyPager: return 6;
    case FaultKind::kill: return 0.7;
    case FaultKind::powerCut: return 0.5;
    case FaultKind::quit: return 0.3;
    case FaultKind::diskFull: return 0.5;
    case FaultKind::clockStep: return 0.5;
    case FaultKind::stall: return 2;
    case FaultKind::menuLeftOpen: return 2;
    }
    return 0;
}

// The program is down (killed, cut off, quit) or busy with keys that
// another key must not meet: such moments keep apart.
bool takesTheProgram(FaultKind kind) {
    return kind == FaultKind::kill || kind == FaultKind::powerCut || kind == FaultKind::quit ||
           kind == FaultKind::stall || kind == FaultKind::menuLeftOpen;
}

// How long a moment of that kind keeps the program from another such moment.
std::int64_t occupiedMs(const WorldEvent& e) {
    switch (e.kind) {
    case FaultKind::powerCut: return minuteMs + e.lengthMs + 10 * minuteMs;  // a write may take a minute to come
    case FaultKind::kill:
    case FaultKind::quit: return e.lengthMs + 10 * minuteMs;
    case FaultKind::stall: return e.lengthMs + minuteMs;
    default: return 6 * minuteMs;  // a menu closes itself after 5 minutes
    }
}

WorldSettings drawSettings(Random& r) {
    WorldSettings s;
    s.pickUpMode = static_cast<int>(r.below(4));
    s.pickUpsPerCall = static_cast<int>(r.between(1, 2));
    s.dialStartMode = r.chance(0.1) ? 2 : 1;
    const int delays[] = {30, 60, 105};
    s.beginDialSeconds = r.pick(delays);
    s.retryCount = static_cast<int>(r.between(1, 4));
    s.retryIntervalSeconds = r.chance(0.5) ? 30 : 60;
    s.selected = r.chance(0.3) ? std::vector<int>{1, 2} : std::vector<int>{1};
    const auto reminders = r.below(6);
    for (std::int64_t i = 0; i < reminders; ++i) {
        char text[8];
        // Minutes of their own: two reminders of one minute send only one.
        for (;;) {
            std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(r.below(24)), static_cast<int>(r.below(60)));
            if (std::find(s.reminderTimes.begin(), s.reminderTimes.end(), text) == s.reminderTimes.end()) break;
        }
        s.reminderTimes.push_back(text);
    }
    s.powerFailPage = r.chance(0.8);
    s.callersFile = r.chance(0.6);
    return s;
}

WorldCall drawCall(Random& r, int id, std::int64_t atMs) {
    WorldCall call;
    call.id = id;
    call.firstRingMs = atMs;
    const int ringCounts[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8};
    call.rings = r.pick(ringCounts);
    const auto draw = r.below(100);
    char number[16];
    if (draw < 72) {
        call.caller = CallerKind::number;
        std::snprintf(number, sizeof number, "7%06d", id);
    } else if (draw < 77) {
        call.caller = CallerKind::tollFree;
        std::snprintf(number, sizeof number, "800%05d", id);
    } else if (draw < 81) {
        call.caller = CallerKind::own;
        std::snprintf(number, sizeof number, "%s", ownNumber);
    } else if (draw < 87) {
        call.caller = CallerKind::withheld;
        number[0] = '\0';
    } else if (draw < 91) {
        call.caller = CallerKind::outOfArea;
        number[0] = '\0';
    } else {
        call.caller = CallerKind::none;
        number[0] = '\0';
    }
    call.number = number;
    call.idBeforeFirstRing = r.chance(0.3);
    return call;
}

// Calls about 30 a day, some in the begin-dial delay of the one before;
// in pick-up code mode the user's one-ring call with its call-back.
std::vector<WorldCall> drawCalls(Random& r, const WorldPlan& plan) {
    std::vector<WorldCall> calls;
    std::int64_t at = r.between(10 * minuteMs, hourMs);
    const std::int64_t end = plan.lengthMs() - quietEndMs;
    int id = 1;
    while (at < end) {
        WorldCall call = drawCall(r, id++, at);
        const bool pickUpCode = plan.settings.pickUpMode == 2 && r.chance(0.05);
        if (pickUpCode) call.rings = 1;
        calls.push_back(call);
        std::int64_t next = call.lastRingMs() + gapAfterCallMs;
        if (pickUpCode) {
            WorldCall back = drawCall(r, id++, call.firstRingMs + r.between(14, 30) * secondMs);
            back.rings = static_cast<int>(r.between(1, 3));
            back.callBack = true;
            calls.push_back(back);
            next = back.lastRingMs() + gapAfterCallMs;
        }
        // Now and then the next call rings while this one waits to be dialled.
        at = r.chance(0.15) ? next + r.below(plan.settings.beginDialSeconds * secondMs)
                            : std::max(next, at + r.gapMs(30));
    }
    return calls;
}

std::string noise(Random& r) {
    std::string text;
    const auto length = r.between(2, 20);
    while (static_cast<std::int64_t>(text.size()) < length) {
        const char c = static_cast<char>(r.between('!', '~'));
        if (c != ',') text += c;
    }
    return text + "\r";
}

const char* const menuKeys[] = {"F2", "F3", "F4", "F2 F1", "F2 F4", "F4 F1"};
const std::int64_t clockSteps[] = {-150 * secondMs, 30 * secondMs, 30 * minuteMs, -30 * minuteMs,
                                   90 * minuteMs,   3 * dayMs,     -dayMs};

WorldEvent drawEvent(Random& r, FaultKind kind, std::int64_t at) {
    WorldEvent e;
    e.atMs = at;
    e.kind = kind;
    switch (kind) {
    case FaultKind::garbage:
        e.variant = r.chance(0.3) ? 1 : 0;
        e.text = noise(r);
        break;
    case FaultKind::silence:
        e.variant = r.chance(0.3) ? 1 : 0;
        e.lengthMs = r.between(10, 180) * secondMs;
        break;
    case FaultKind::deviceLost:
        e.variant = r.chance(0.3) ? 1 : 0;
        e.lengthMs = r.between(5, 120) * secondMs;
        break;
    case FaultKind::doubleReplies:
        e.count = static_cast<int>(r.between(1, 3));
        e.stepMs = r.chance(0.5) ? 0 : r.between(50, 500);
        break;
    case FaultKind::lateNoCarrier: e.stepMs = r.between(500, 10'000); break;
    case FaultKind::busyPager: {
        const int codes[] = {7, 7, 7, 8, 8, 6};
        e.variant = r.pick(codes);
        e.count = static_cast<int>(r.chance(0.2) ? r.between(2, 6) : 1);
        break;
    }
    case FaultKind::kill:
        // Now and then a machine that stays off for more than a day.
        e.lengthMs = r.chance(0.03) ? r.between(25, 30) * hourMs : r.between(5, 600) * secondMs;
        break;
    case FaultKind::powerCut:
        e.variant = static_cast<int>(r.below(3));
        e.count = static_cast<int>(r.below(40));
        e.lengthMs = r.between(10, 300) * secondMs;
        break;
    case FaultKind::quit: e.lengthMs = r.between(5, 300) * secondMs; break;
    case FaultKind::diskFull:
        e.lengthMs = r.chance(0.3) ? r.between(10, 120) * secondMs : r.between(2, 40) * minuteMs;
        break;
    case FaultKind::clockStep: e.stepMs = r.pick(clockSteps); break;
    case FaultKind::stall: e.lengthMs = r.between(9, 180) * secondMs; break;
    case FaultKind::menuLeftOpen: e.text = r.pick(menuKeys); break;
    }
    return e;
}

// A moment that matters for a fault of the kind: more often than by chance
// in the life of a call (its rings, its begin-dial delay, its dial) or at a
// reminder's minute; otherwise `at` as drawn.
std::int64_t aimed(Random& r, const WorldPlan& plan, FaultKind kind, std::int64_t at) {
    const std::int64_t delayMs = plan.settings.beginDialSeconds * secondMs;
    const auto& times = plan.settings.reminderTimes;
    const bool atReminder = (kind == FaultKind::menuLeftOpen || kind == FaultKind::clockStep) && !times.empty();
    if (atReminder && r.chance(0.4)) {
        const std::string& t = r.pick(times.data(), times.size());
        const std::int64_t minuteOfDay = (std::stoll(t.substr(0, 2)) * 60 + std::stoll(t.substr(3))) * minuteMs;
        const std::int64_t day = (plan.startWallMs + at) / dayMs;
        return day * dayMs + minuteOfDay - plan.startWallMs + r.between(-4 * minuteMs, minuteMs);
    }
    if (plan.calls.empty() || kind == FaultKind::clockStep || r.chance(0.4)) return at;
    const WorldCall& call = plan.calls[static_cast<std::size_t>(r.below(static_cast<std::int64_t>(plan.calls.size())))];
    const std::int64_t windowEnd = call.lastRingMs() - call.firstRingMs + 8 * secondMs;
    switch (kind) {
    case FaultKind::stall: return call.firstRingMs + r.between(-10 * secondMs, windowEnd);
    case FaultKind::menuLeftOpen: return call.firstRingMs + r.between(-minuteMs, windowEnd);
    case FaultKind::diskFull: return call.firstRingMs + r.between(-minuteMs, windowEnd + delayMs);
    default: return call.firstRingMs + r.between(windowEnd - 2 * secondMs, windowEnd + delayMs + 90 * secondMs);
    }
}

// The faults of the kinds switched on; those that take the program keep
// apart from each other, the others fall anywhere.
std::vector<WorldEvent> drawEvents(Random& r, const WorldPlan& plan) {
    std::vector<WorldEvent> events;
    const std::int64_t end = plan.lengthMs() - quietEndMs;
    for (FaultKind kind : allFaultKinds) {
        if (!plan.kinds.has(kind)) continue;
        for (std::int64_t at = r.gapMs(perDay(kind)); at < end; at += r.gapMs(perDay(kind))) {
            const std::int64_t when = std::clamp<std::int64_t>(aimed(r, plan, kind, at), 5 * minuteMs, end);
            events.push_back(drawEvent(r, kind, when));
        }
    }
    // A full disk while a call is decided, and the program ended soon after
    // the disk has room again, while the call still waits to be dialled.
    const bool ends = plan.kinds.has(FaultKind::kill) || plan.kinds.has(FaultKind::powerCut);
    for (std::size_t i = 0, drawn = events.size(); i < drawn && ends && !plan.calls.empty(); ++i) {
        if (events[i].kind != FaultKind::diskFull || !r.chance(0.3)) continue;
        const WorldCall& call = r.pick(plan.calls.data(), plan.calls.size());
        const std::int64_t decided = call.lastRingMs() + 8 * secondMs;
        events[i].atMs = decided - 5 * secondMs;
        events[i].lengthMs = r.between(5, 20) * secondMs;
        const FaultKind end = plan.kinds.has(FaultKind::kill) ? FaultKind::kill : FaultKind::powerCut;
        WorldEvent cut = drawEvent(r, end, events[i].atMs + events[i].lengthMs + r.between(2, 15) * secondMs);
        cut.variant = 0;
        cut.lengthMs = r.between(5, 60) * secondMs;
        events.push_back(cut);
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    std::vector<WorldEvent> kept;
    std::int64_t programFreeMs = 0;
    for (WorldEvent& e : events) {
        if (takesTheProgram(e.kind)) {
            if (e.atMs < programFreeMs) continue;
            programFreeMs = e.atMs + occupiedMs(e);
        }
        kept.push_back(std::move(e));
    }
    // After a power cut a machine without a clock of its own may start in
    // 1970, until NTP sets the clock some minutes later.
    const std::size_t drawn = kept.size();
    for (std::size_t i = 0; i < drawn; ++i) {
        WorldEvent& cut = kept[i];
        if (cut.kind != FaultKind::powerCut || !plan.kinds.has(FaultKind::clockStep) || !r.chance(0.3)) continue;
        cut.boot1970 = true;
        WorldEvent ntp;
        ntp.kind = FaultKind::clockStep;
        ntp.atMs = cut.atMs + minuteMs + cut.lengthMs + r.between(1, 8) * minuteMs;
        ntp.variant = 1;  // the wall clock set right again, whatever it showed
        kept.push_back(ntp);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    return kept;
}

}  // namespace

std::string entryNumber(int entry) { return std::string(3, static_cast<char>('0' + entry)); }

std::string reminderDigits(int reminder) { return "8" + std::to_string(reminder) + "00"; }

std::int64_t WorldCall::lastRingMs() const { return firstRingMs + (rings - 1) * ringIntervalMs; }

WorldPlan generateWorld(std::uint64_t seed, int days, FaultKinds kinds) {
    Random r(seed);
    WorldPlan plan;
    plan.seed = seed;
    plan.days = days;
    plan.kinds = kinds;
    plan.settings = drawSettings(r);
    // Some time in 2026, at any hour.
    plan.startWallMs = (20'454 + r.below(300)) * dayMs + r.below(dayMs / minuteMs) * minuteMs;
    plan.calls = drawCalls(r, plan);
    plan.events = drawEvents(r, plan);
    return plan;
}

}  // namespace telomira::world
