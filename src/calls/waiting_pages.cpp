#include "calls/waiting_pages.h"

#include <cstdio>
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

std::int64_t wallNowSeconds(const Line& line) { return epochSecondsOf(line.clock.localTime()); }

// A monotonic deadline as a wall-clock second, rounded up so that a page
// is never dialled early after a restart.
std::int64_t wallSecondsAt(const Line& line, std::int64_t deadlineMs) {
    const std::int64_t aheadMs = deadlineMs - line.nowMs();
    return wallNowSeconds(line) + (aheadMs > 0 ? (aheadMs + 999) / 1000 : 0);
}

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
std::int64_t dueAtSeconds(const Line& line, CallStep step) {
    if (step == CallStep::waitToDial) return wallSecondsAt(line, dialDelayEnd(line, true));
    if (step == CallStep::waitToRedial) return wallSecondsAt(line, line.s.deadline);
    return wallNowSeconds(line);
}

std::string pageSubject(const WaitingPage& w) {
    if (w.page.reminderToSend == 6) return "the power-failure page";
    if (w.page.reminderToSend > 0) return "a reminder page";
    return "call " + std::to_string(w.page.callCount) + " (" + w.page.callTime + ")";
}

std::string clockOf(const Line& line, std::int64_t wallSeconds) {
    const LocalTime t = localTimeAt(wallSeconds, line.clock.localTime().utcOffsetSeconds);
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
        event.result = first.attempt + ", due " +
                       isoTime(localTimeAt(first.dueAtSeconds, line.clock.localTime().utcOffsetSeconds));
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
    if (FileOutcome problem = replacePendingFile(line.files, s.pendingFileWanted)) {
        if (s.pendingWriteFailureNoted) return;
        s.pendingWriteFailureNoted = true;
        addIndentedNotice(s, problem->message + ": a restart now would lose the page waiting");
        return;
    }
    s.pendingFileText = s.pendingFileWanted;
    s.pendingWriteFailureNoted = false;
}

void keepPages(Line& line, const std::vector<WaitingPage>& pages) {
    reportPagesWaiting(line, pages);
    line.s.pendingFileWanted = pendingFileText(pages, line.clock.localTime().utcOffsetSeconds);
    writeWantedText(line);
}

}  // namespace

FileOutcome loadPagesFromLastRun(Line& line) {
    State& s = line.s;
    PendingRead read = readPendingFile(line.files);
    if (read.problem) {
        s.pendingFileWritable = false;
        return read.problem;
    }
    s.pagesFromLastRun = std::move(read.pages);
    s.pendingFileText = pendingFileText(s.pagesFromLastRun, line.clock.localTime().utcOffsetSeconds);
    s.pendingFileWanted = s.pendingFileText;
    for (const WaitingPage& w : s.pagesFromLastRun)
        addIndentedNotice(s,
                          "Waiting since the last run: " + pageSubject(w) + ", due " + clockOf(line, w.dueAtSeconds));
    return std::nullopt;
}

void recordCyclePage(Line& line, CallStep step) {
    State& s = line.s;
    // A second call is being counted: the page stays as it was recorded.
    if (step == CallStep::processNextCall) return;
    const Long first = firstToDial(s, step);
    const bool nothingToDial = step == CallStep::hangUpAndNext && first == 0;
    if (step == CallStep::finishCycle || step == CallStep::done || nothingToDial) return recordNoCyclePage(line);
    if (s.cyclePageSinceSeconds == 0) s.cyclePageSinceSeconds = wallNowSeconds(line);
    WaitingPage w;
    w.page = keptPageOf(s);
    w.page.currentNumber = first;
    w.callAtSeconds = s.cyclePageSinceSeconds;
    w.dueAtSeconds = dueAtSeconds(line, step);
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
    s.cyclePageSinceSeconds = 0;
}

void recordNoCyclePage(Line& line) {
    line.s.cyclePageSinceSeconds = 0;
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

std::int64_t lastRunPageDueMs(const Line& line) {
    const State& s = line.s;
    if (s.pagesFromLastRun.empty()) return noDeadline;
    // The power-failure page, when it is on, is looked for first.
    if (s.powerFailChecked == 0 && isOn(s.powerFailEnabled())) return noDeadline;
    const std::int64_t aheadSeconds = s.pagesFromLastRun.front().dueAtSeconds - wallNowSeconds(line);
    return line.nowMs() + (aheadSeconds > 0 ? aheadSeconds * 1000 : 0);
}

}  // namespace telomira
