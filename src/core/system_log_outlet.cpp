/*
 * Turns events into single text lines for the system log and limits how many go out. take() picks
 * level, wording and budget for an event and hands the line to write(), which puts a pending
 * started line first, asks the budget and then passes the text to the platform. service() does the
 * timed work, the started line and the repeated warning while the watch is stopped, and
 * deadlineMs() names the earlier of the two. The times set in take() (startedMs_, stoppedMs_,
 * stillStoppedMs_) drive both.
 */
#include "core/system_log_outlet.h"

#include <algorithm>
#include <exception>

#include "core/caller_text.h"
#include "core/status_file.h"
#include "core/program.h"
#include "core/text_values.h"
#include "platform/cp437.h"

namespace telomira {
namespace {

constexpr std::int64_t minuteMs = 60'000;

// The program's own texts are code page 437; the log takes UTF-8.
std::string logText(const std::string& cp437) { return cp437TextToUtf8(cp437); }

std::string withReason(std::string line, const std::string& reason) {
    return reason.empty() ? line : line + ": " + logText(reason);
}

std::string callOf(const Event& event) { return event.callNumber ? "call " + std::to_string(*event.callNumber) : ""; }

// "call 3, 4 rings, caller 5551234 SMITH, JOHN, ignore (rule 2)".
std::string callLine(const Event& event) {
    std::string line = callOf(event);
    if (event.rings) line += ", " + std::to_string(*event.rings) + (*event.rings == 1 ? " ring" : " rings");
    std::string caller = callerTextToUtf8(event.caller);
    const std::string name = callerTextToUtf8(event.callerName);
    // A name equal to the number is not said twice, and a name without a number stands alone with
    // no leading blank.
    if (!name.empty() && name != caller) caller += (caller.empty() ? "" : " ") + name;
    if (!caller.empty()) line += ", caller " + caller;
    if (!event.decision.empty()) line += ", " + event.decision;
    if (event.ruleLine) line += " (rule " + std::to_string(*event.ruleLine) + ")";
    return line;
}

// "page to 5550100 for call 3 sent: Call Sent Successfully"; a page
// without a call (a reminder) names none.
std::string pageLine(const Event& event, const std::string& outcome) {
    std::string line = event.dialled.empty() ? "page" : "page to " + logText(event.dialled);
    if (event.callNumber) line += " for " + callOf(event);
    return withReason(line + " " + outcome, event.result);
}

// "40 seconds", "31 minutes".
std::string durationText(std::int64_t ms) {
    // Whole units, rounded down: 59999 ms is "59 seconds", 60000 and 119999 are both "1 minute".
    const bool inSeconds = ms < minuteMs;
    const std::int64_t count = inSeconds ? ms / 1000 : ms / minuteMs;
    return std::to_string(count) + (inSeconds ? " second" : " minute") + (count == 1 ? "" : "s");
}

}  // namespace

// A sliding window: recentMs_ holds the times of the lines let through, oldest first. With a limit
// of 5 and lines at 0, 1, 2, 3 and 4 seconds, one at 30 seconds is left out, and one at 60 seconds
// goes because the first has just expired. Lines left out are not recorded, so they do not prolong
// the block; forced lines are, and may take the count past the limit.
bool LineBudget::allows(std::int64_t nowMs, bool always) {
    while (!recentMs_.empty() && nowMs - recentMs_.front() >= minuteMs) recentMs_.pop_front();
    if (recentMs_.size() >= perMinute_ && !always) {
        ++leftOut_;
        return false;
    }
    recentMs_.push_back(nowMs);
    return true;
}

std::size_t LineBudget::takeLeftOut() { return std::exchange(leftOut_, 0); }

void SystemLogOutlet::take(Program& p, const Event& event) {
    // Nothing is written yet, as the modem's device may still be unknown; the pending flag leaves
    // the line to service() or to the next write().
    if (event.name == EventName::started) {
        p.platform.systemLog.setIdent(p.options.systemLogIdent);
        startPending_ = true;
        startedMs_ = p.nowMs();
        return;
    }
    switch (event.name) {
    case EventName::watchStopped:
        stoppedMs_ = p.nowMs();
        stillStoppedMs_ = stoppedMs_ + stillStoppedEveryMs;
        write(p, LogLevel::warning, withReason("not watching the line", event.result), faults_);
        break;
    case EventName::watchResumed:
        // Ends the repeated warning; without this it would go on after the watch is back.
        stillStoppedMs_ = noDeadline;
        write(p, LogLevel::info, "watching the line again, after " + durationText(p.nowMs() - stoppedMs_), faults_);
        break;
    case EventName::modemOffline:
        write(p, LogLevel::warning, withReason("modem off line", event.result), faults_);
        break;
    case EventName::modemBack: write(p, LogLevel::info, "modem back on line", faults_); break;
    case EventName::call: write(p, LogLevel::info, callLine(event), calls_); break;
    case EventName::pickUp:
        write(p, LogLevel::info, withReason(callLine(event) + ", pick-up call", event.result), calls_);
        break;
    case EventName::pageSent: write(p, LogLevel::info, pageLine(event, "sent"), calls_); break;
    case EventName::pageFailed:
        // An error means the page is given up for good; with no number dialled it reads "page not
        // sent". The other failures are warnings, "cut short" when the page is sent again.
        if (event.givenUp)
            write(p, LogLevel::error, pageLine(event, event.dialled.empty() ? "not sent" : "given up"), calls_);
        else
            write(p, LogLevel::warning, pageLine(event, event.sentAgain ? "cut short" : "failed"), calls_);
        break;
    case EventName::ended: {
        // Matched as exact text: any other result is logged as an error, so this must change
        // together with the wording of the event.
        const bool clean = event.result == "exit status 0";
        write(p, clean ? LogLevel::info : LogLevel::error, withReason("ended", event.result), faults_, true);
        break;
    }
    default: break;
    }
}

void SystemLogOutlet::service(Program& p) {
    try {
        if (p.nowMs() >= stillStoppedMs_) writeStillStopped(p);
        if (startPending_ && (device().open || p.nowMs() >= startedMs_ + startLineWaitMs)) writeStartLine(p);
    } catch (const std::exception& error) {
        trouble.note(p, error.what());
    }
}

std::int64_t SystemLogOutlet::deadlineMs() const {
    return std::min(startPending_ ? startedMs_ + startLineWaitMs : noDeadline, stillStoppedMs_);
}

void SystemLogOutlet::writeStartLine(Program& p) {
    // Cleared before the write below, because write() calls this method while the flag is set and
    // the two would otherwise call each other without end.
    startPending_ = false;
    const ModemDevice modem = device();
    std::string line = "started in " + (p.platform.directory.empty() ? "." : p.platform.directory);
    if (modem.open)
        line += ", modem on " + modem.path;
    else
        line += modem.path.empty() ? ", modem not yet open" : ", modem not open (" + modem.path + ")";
    write(p, LogLevel::info, line, faults_);
}

void SystemLogOutlet::writeStillStopped(Program& p) {
    // Moved on before writing, so a write that throws is not repeated at the next step but after
    // the full interval.
    stillStoppedMs_ = p.nowMs() + stillStoppedEveryMs;
    const std::string line = "still not watching the line, for " + durationText(p.nowMs() - stoppedMs_);
    write(p, LogLevel::warning, withReason(line, runStatusOf(p).state), faults_);
}

void SystemLogOutlet::write(Program& p, LogLevel level, std::string line, LineBudget& budget, bool always) {
    // No line goes before the started line.
    if (startPending_) writeStartLine(p);
    // The count of lines left out is taken only after this check, so it stays with the budget
    // until a line gets through.
    if (!budget.allows(p.nowMs(), always)) return;
    if (const std::size_t leftOut = budget.takeLeftOut(); leftOut > 0)
        line += " (" + std::to_string(leftOut) + " lines left out before this)";
    // Callers' names and reasons come from outside the program; blanking control characters keeps
    // the entry on one line.
    p.platform.systemLog.write(level, controlsAsBlanks(line));
    trouble.clear();
}

}  // namespace telomira
