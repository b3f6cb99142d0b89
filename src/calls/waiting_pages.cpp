#include "calls/waiting_pages.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "calls/call_events.h"
#include "calls/cycle_texts.h"
#include "calls/line.h"
#include "core/events.h"
#include "core/setting_values.h"
#include "core/status.h"
#include "core/wall_time.h"
#include "store/pending_file.h"

namespace telomira {
namespace {

constexpr std::int64_t msPerSecond = 1000;
// A wall clock before this has not been set: a machine without a clock of
// its own starts in 1970 (2024-01-01 UTC).
constexpr std::int64_t clockSetSinceSeconds = 1'704'067'200;

std::int64_t floorSeconds(std::int64_t ms) { return ms >= 0 ? ms / msPerSecond : (ms - 999) / msPerSecond; }

bool selected(const State& s, Long entry) {
    return entry >= 1 && entry <= 5 && isOn(s.numberSelected[static_cast<std::size_t>(entry)]);
}

// The entries still to dial, from `first` on: in rotation only that one,
// otherwise it and the selected ones after it, as the dial cycle goes.
std::vector<NumberToDial> numbersFrom(const State& s, Long first) {
    std::vector<NumberToDial> numbers;
    for (Long entry = first; selected(s, first) && entry <= 5; ++entry) {
        if (!selected(s, entry)) continue;
        numbers.push_back({entry, s.phoneNumbers[static_cast<std::size_t>(entry)][0]});
        if (isOn(s.rotationMode)) break;
    }
    return numbers;
}

// The first entry the step will dial: the current one (a kept entry no
// longer selected gives way to the next, as dialCycle does), or after it
// once the step only hangs up.
Long firstToDial(const State& s, CallStep step) {
    if (step == CallStep::hangUpAndNext) {
        if (isOn(s.rotationMode)) return 0;
        Long next = s.currentNumber + 1;
        while (next <= 5 && !selected(s, next)) ++next;
        return next <= 5 ? next : 0;
    }
    return selected(s, s.currentNumber) ? s.currentNumber : nextSelectedNumber(s, s.currentNumber);
}

std::string_view attemptText(CallStep step) {
    switch (step) {
    case CallStep::waitToDial: return attempt::waitingToDial;
    case CallStep::waitToRedial: return attempt::waitingToRedial;
    case CallStep::hangUpAndNext: return attempt::waitingForNextNumber;
    default: return attempt::dialling;
    }
}

// When the step dials: the end of the begin-dial delay or the retry wait
// it is in, otherwise now.
std::int64_t dueOfStepMs(const Line& line, CallStep step) {
    if (step == CallStep::waitToDial) return dialDelayEnd(line, true);
    if (step == CallStep::waitToRedial) return line.s.deadline;
    return line.nowMs();
}

// The longest the wait of a page doing `attempt` can last by the settings.
std::int64_t longestWaitMs(const State& s, std::string_view attempt) {
    if (attempt == attempt::waitingToDial) return std::int64_t{s.beginDialDelay} * msPerSecond;
    if (attempt == attempt::waitingToRedial) return std::int64_t{s.retryIntervalSeconds} * msPerSecond;
    return 0;
}

// How long ago the file was written: by the boot clock while the machine
// has not started again (whatever the wall clock was set to), otherwise by
// the wall clock where both readings of it can be true and it went on;
// nothing where it cannot be told (a file that does not say, as one of an
// earlier version).
std::optional<std::int64_t> msSinceWritten(const PendingRead& read, const ClockReading& now) {
    if (!read.writtenSeconds) return std::nullopt;
    const BootClock& boot = now.boot;
    if (read.writtenBoot && !boot.bootId.empty() && read.writtenBoot->bootId == boot.bootId &&
        boot.sinceBootMs >= read.writtenBoot->sinceBootMs)
        return boot.sinceBootMs - read.writtenBoot->sinceBootMs;
    const std::int64_t nowSeconds = floorSeconds(now.wallMs);
    const bool bothSet = *read.writtenSeconds >= clockSetSinceSeconds && nowSeconds >= clockSetSinceSeconds;
    if (bothSet && nowSeconds >= *read.writtenSeconds) return (nowSeconds - *read.writtenSeconds) * msPerSecond;
    return std::nullopt;
}

// A page of the file on this run's clock. What was left of its wait when the
// file was written goes on from then, and its age is the age it had then
// and the time since. Where the time since the writing is unknown, or the
// page's times make no sense (a call after the writing, a due time beyond
// what its wait can last), it is due now; its age is unknown where either
// is.
WaitingPage onThisRunsClock(const StoredPage& stored, const PendingRead& read, std::optional<std::int64_t> sinceMs,
                            const Line& line) {
    WaitingPage w = stored.page;
    const std::int64_t now = line.nowMs();
    w.dueMs = now;
    if (!sinceMs) return w;
    if (stored.callAtSeconds) {
        if (*stored.callAtSeconds > *read.writtenSeconds) return w;
        w.callAtMs = now - *sinceMs - (*read.writtenSeconds - *stored.callAtSeconds) * msPerSecond;
    }
    const std::int64_t leftMs = (stored.dueSeconds - *read.writtenSeconds) * msPerSecond;
    if (leftMs > 0 && leftMs <= longestWaitMs(line.s, w.attempt) + msPerSecond)
        w.dueMs = now + std::max<std::int64_t>(0, leftMs - *sinceMs);
    return w;
}

std::string pageSubject(const WaitingPage& w) {
    if (w.page.reminderToSend == 6) return "the power-failure page";
    if (w.page.reminderToSend > 0) return "a reminder page";
    return "call " + std::to_string(w.page.callCount) + " (" + w.page.callTime + ")";
}

std::string clockOf(const ClockReading& now, std::int64_t monotonicMs) {
    const LocalTime t = localTimeAt(now.wallSecondsAt(monotonicMs), now.utcOffsetSeconds);
    char text[12];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

// The pages-waiting event: how many wait, and of the first its call (or
// none for a reminder), the numbers still to dial and when it is due.
void reportPagesWaiting(Line& line, const std::vector<WaitingPage>& pages) {
    Event event = plainEvent(EventName::pagesWaiting);
    event.waiting = static_cast<long>(pages.size());
    if (!pages.empty()) {
        const WaitingPage& first = pages.front();
        if (first.page.reminderToSend < 1) {
            event.callNumber = first.page.callCount;
            event.rings = first.page.totalRings;
            event.caller = callerText(first.page.callerId);
            event.callerName = first.page.callerId.name;
        }
        for (const NumberToDial& number : first.toDial)
            event.dialled += (event.dialled.empty() ? "" : " ") + number.number;
        const ClockReading now = readClocks(line.clock);
        event.result =
            first.attempt + ", due " + isoTime(localTimeAt(now.wallSecondsAt(first.dueMs), now.utcOffsetSeconds));
    }
    // The attempt and its time change with every step; what waits does not.
    std::string said = std::to_string(*event.waiting) + "|" + event.dialled;
    if (event.callNumber) said += "|" + std::to_string(*event.callNumber);
    if (said == line.s.pagesWaitingReported) return;
    line.s.pagesWaitingReported = said;
    line.events.emit(event);
}

// Writes the wanted text when the file holds another; a failure is noted
// once.
void writeWantedText(Line& line) {
    State& s = line.s;
    if (!s.pendingFileWritable || s.pendingFileWanted == s.pendingFileText) return;
    if (FileOutcome problem =
            replacePendingFile(line.files, pendingFileText(s.pendingFileWanted, readClocks(line.clock)))) {
        if (s.pendingWriteFailureNoted) return;
        s.pendingWriteFailureNoted = true;
        addIndentedNotice(s, problem->message + ": a restart now would lose the page waiting");
        return;
    }
    s.pendingFileText = s.pendingFileWanted;
    s.pendingWriteFailureNoted = false;
}

// The pages' text is what is compared: the file's header changes with
// every writing.
void keepPages(Line& line, const std::vector<WaitingPage>& pages) {
    reportPagesWaiting(line, pages);
    line.s.pendingFileWanted = pendingPagesText(pages, readClocks(line.clock));
    writeWantedText(line);
}

}  // namespace

FileOutcome loadPagesFromLastRun(Line& line) {
    State& s = line.s;
    PendingRead read = readPendingFile(line.files);
    if (read.problem) {
        s.pendingFileWritable = false;
        reportPagesWaiting(line, {});
        return read.problem;
    }
    const ClockReading now = readClocks(line.clock);
    const std::optional<std::int64_t> sinceMs = msSinceWritten(read, now);
    for (const StoredPage& stored : read.pages) {
        WaitingPage w = onThisRunsClock(stored, read, sinceMs, line);
        std::string notice = "Waiting since the last run: " + pageSubject(w) + ", due " + clockOf(now, w.dueMs);
        if (!w.callAtMs) notice += "; its age cannot be told from the clock, so it is sent";
        addIndentedNotice(s, notice);
        s.pagesFromLastRun.push_back(std::move(w));
    }
    // What the file holds is written anew on this run's clock with the next
    // change.
    s.pendingFileText = pendingPagesText(s.pagesFromLastRun, now);
    s.pendingFileWanted = s.pendingFileText;
    // Told from the start, not only once a cycle records its own.
    reportPagesWaiting(line, s.pagesFromLastRun);
    return std::nullopt;
}

void recordCyclePage(Line& line, CallStep step) {
    State& s = line.s;
    // A second call is being counted: the page stays as it was recorded.
    if (step == CallStep::processNextCall) return;
    const Long first = firstToDial(s, step);
    const bool nothingToDial = step == CallStep::hangUpAndNext && first == 0;
    if (step == CallStep::finishCycle || step == CallStep::done || nothingToDial) return recordNoCyclePage(line);
    if (!s.cyclePageSinceMs) s.cyclePageSinceMs = line.nowMs();
    WaitingPage w;
    w.page = keptPageOf(s);
    w.page.currentNumber = first;
    if (*s.cyclePageSinceMs != State::ageUnknownMs) w.callAtMs = s.cyclePageSinceMs;
    w.dueMs = dueOfStepMs(line, step);
    w.attempt = attemptText(step);
    w.retriesLeft = s.retriesLeft;
    w.toDial = numbersFrom(s, first);
    s.cyclePage = w;
    std::vector<WaitingPage> pages{w};
    pages.insert(pages.end(), s.pagesFromLastRun.begin(), s.pagesFromLastRun.end());
    keepPages(line, pages);
}

void setCyclePageAside(Line& line) {
    State& s = line.s;
    if (!s.cyclePage) return;
    s.cyclePage->setAside = true;
    s.pagesFromLastRun.insert(s.pagesFromLastRun.begin(), *s.cyclePage);
    s.cyclePage.reset();
    s.cyclePageSinceMs.reset();
}

void recordNoCyclePage(Line& line) {
    line.s.cyclePageSinceMs.reset();
    line.s.cyclePage.reset();
    keepPages(line, line.s.pagesFromLastRun);
}

bool PendingFileRetry::takeIn(std::int64_t nowMs) {
    if (nowMs < nextTakeInMs()) return false;
    writeWantedText(line_);
    nextTryMs_ = nowMs + retryEveryMs;
    return false;
}

std::int64_t PendingFileRetry::nextTakeInMs() const {
    const State& s = line_.s;
    return s.pendingFileWritable && s.pendingFileWanted != s.pendingFileText ? nextTryMs_ : noDeadline;
}

namespace {

// The page due first; of those due at once, the first in the file.
template <class Pages>
auto firstDue(Pages& pages) {
    return std::min_element(pages.begin(), pages.end(),
                            [](const WaitingPage& a, const WaitingPage& b) { return a.dueMs < b.dueMs; });
}

}  // namespace

std::int64_t lastRunPageDueMs(const Line& line) {
    const State& s = line.s;
    if (s.pagesFromLastRun.empty()) return noDeadline;
    // The power-failure page, when it is on, is looked for first.
    if (s.powerFailChecked == 0 && isOn(s.powerFailEnabled())) return noDeadline;
    return firstDue(line.s.pagesFromLastRun)->dueMs;
}

WaitingPage takeLastRunPageDue(Line& line) {
    const auto due = firstDue(line.s.pagesFromLastRun);
    WaitingPage page = std::move(*due);
    line.s.pagesFromLastRun.erase(due);
    return page;
}

}  // namespace telomira
