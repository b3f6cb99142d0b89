/*
 * Keeps the record of the run that the status file shows: takeIntoStatus folds events into it,
 * statusFileText prints it, and takeLastRun reads the call and page of the run before out of the
 * old text. This run's texts are code page 437 and become UTF-8 only when printed, while the last
 * run's two are UTF-8 already. Between events, pageFor carries the reason of a page on to the
 * texts written later.
 */
#include "core/run_status.h"

#include <iterator>
#include <optional>
#include <utility>

#include "core/caller_text.h"
#include "core/text_values.h"
#include "platform/cp437.h"

namespace telomira {
namespace {

// A value stays on its line whatever the modem or the caller sent.
std::string lineValue(const std::string& cp437) { return controlsAsBlanks(cp437TextToUtf8(cp437)); }

std::string callOf(const Event& event) { return event.callNumber ? "call " + std::to_string(*event.callNumber) : ""; }

// Parts without a value are left out; a full entry reads "TIME call 3, 2 rings, caller 5550100,
// pickup (rule 4)".
std::string callText(const Event& event) {
    std::string text = event.time + " " + callOf(event);
    if (event.rings) text += ", " + std::to_string(*event.rings) + (*event.rings == 1 ? " ring" : " rings");
    // The caller's texts came from the modem (core/caller_text.h); the rest is
    // code page 437.
    std::string caller = event.caller;
    // A name equal to the caller text is not said twice: "Private" sent as both stays one word.
    if (!event.callerName.empty() && event.callerName != caller)
        caller += (caller.empty() ? "" : " ") + event.callerName;
    if (!caller.empty()) text += ", caller " + callerTextToCp437(caller);
    // What the callers file decided, and by which rule.
    if (!event.decision.empty()) text += ", " + event.decision;
    if (event.ruleLine) text += " (rule " + std::to_string(*event.ruleLine) + ")";
    return text;
}

// What a page is for: "call 3", or "reminder" for a page without a call.
std::string pageSubject(const Event& event, const std::string& pageFor) {
    // The call number wins, because pageFor may still hold the reason of an earlier reminder or
    // power failure.
    return event.callNumber ? callOf(event) : pageFor;
}

// "call 3, 5550100: Call Sent Successfully".
std::string pageText(const Event& event, const std::string& pageFor) {
    std::string text = pageSubject(event, pageFor);
    if (!event.dialled.empty()) text += (text.empty() ? "" : ", ") + event.dialled;
    return event.time + " " + text + (text.empty() ? "" : ": ") + event.result;
}

// "dialling 5550100 for call 3".
std::string diallingText(const Event& event, const std::string& pageFor) {
    const std::string subject = pageSubject(event, pageFor);
    return "dialling " + event.dialled + (subject.empty() ? "" : " for " + subject);
}

// "1: call 3, to dial 5550100 5550111, waiting to dial, due ...", or ""
// when none waits.
std::string waitingText(const Event& event, const std::string& pageFor) {
    // No count and a count of zero both give an empty text, which statusFileText prints as "none";
    // past this line the count can be dereferenced.
    if (event.waiting.value_or(0) == 0) return "";
    std::string text = std::to_string(*event.waiting) + ": " + pageSubject(event, pageFor);
    if (!event.dialled.empty()) text += ", to dial " + event.dialled;
    if (!event.result.empty()) text += ", " + event.result;
    return text;
}

// Reports whether the field got a new value, so an event that repeats what stands there counts as
// no change.
bool change(std::string& field, std::string value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

// A call or page of the run before, marked so once.
std::string fromLastRun(const std::string& value) {
    // The "none" printed for an empty field turns back into empty, and a value that ends in the
    // mark gets no second one, however many runs pass without a new call.
    if (value.empty() || value == "none" || value.ends_with(lastRunMark)) return value == "none" ? "" : value;
    return value + lastRunMark;
}

bool changeWatch(RunStatus& status, LineWatch watch, const std::string& time) {
    if (status.watch == watch) return false;
    // The time is taken only on entering stopped: off line at 14:05 and not responding at 14:10
    // leave 14:05, since the second finds the watch unchanged and returns above.
    if (watch == LineWatch::stopped) status.stoppedSince = time;
    status.watch = watch;
    return true;
}

// The state an event puts the run in, when it is one that does.
std::optional<std::pair<std::string, LineWatch>> stateAfter(const Event& event, const RunStatus& status) {
    using W = LineWatch;
    // Dialling counts as watched, so an attempt sets off no watch-stopped. Events that set no
    // state give nullopt and go on to the second switch, in takeIntoStatus.
    switch (event.name) {
    case EventName::started: return std::pair{std::string("starting"), W::starting};
    case EventName::watching:
    case EventName::modemBack: return std::pair{std::string("watching"), W::watched};
    case EventName::dialling: return std::pair{diallingText(event, status.pageFor), W::watched};
    case EventName::modemOffline:
        return std::pair{event.result.empty() ? "off line" : "off line: " + event.result, W::stopped};
    case EventName::modemNotResponding: return std::pair{"modem not responding: " + event.result, W::stopped};
    case EventName::numbersForm: return std::pair{"phone numbers form waiting: " + event.result, W::stopped};
    case EventName::ended: return std::pair{"ended " + event.time + ": " + event.result, W::ended};
    default: return std::nullopt;
    }
}

}  // namespace

bool takeIntoStatus(RunStatus& status, const Event& event) {
    if (const auto state = stateAfter(event, status)) {
        if (event.name == EventName::started) {
            status.since = event.time;
            // Until the pending file of the last run is read, none is known.
            status.pagesWaiting = pagesNotReadYet;
        }
        // Kept in a variable so that both updates happen: within one || expression, a change in
        // the first would skip the second.
        const bool watchChanged = changeWatch(status, state->second, event.time);
        return change(status.state, state->first) || watchChanged;
    }
    switch (event.name) {
    case EventName::call: return change(status.lastCall, callText(event));
    // Replaces the whole entry the call event wrote, so the pick-up event must bring the number,
    // rings and caller again or they drop out.
    case EventName::pickUp: return change(status.lastCall, callText(event) + ", " + event.result);
    // Only remembered for the page texts that follow; nothing shown changes yet, hence false.
    case EventName::reminder: status.pageFor = "reminder"; return false;
    case EventName::powerFailure: status.pageFor = "power failure"; return false;
    case EventName::pagesWaiting: return change(status.pagesWaiting, waitingText(event, status.pageFor));
    case EventName::callersFile: return change(status.callers, event.result);
    case EventName::pageSent:
    case EventName::pageFailed: {
        // The result is gathered over two fields. Below, change stands left of ||, so the state is
        // reset even when lastPage has changed already. A state such as "off line", set during the
        // attempt, does not begin with "dialling" and stays.
        bool changed = change(status.lastPage, pageText(event, status.pageFor));
        // The attempt is over; the line is watched until the next one.
        if (status.state.starts_with("dialling")) changed = change(status.state, "watching") || changed;
        return changed;
    }
    default: return false;
    }
}

namespace {

std::string watchedText(const RunStatus& status) {
    switch (status.watch) {
    case LineWatch::watched: return "yes";
    case LineWatch::stopped: return "no since " + status.stoppedSince;
    case LineWatch::starting: return "no (starting)";
    case LineWatch::ended: return "no (ended)";
    }
    return "no";
}

// This run's call or page (code page 437), else the run before's (UTF-8).
std::string ownOrLastRun(const std::string& own, const std::string& lastRun) {
    // The last run's text is UTF-8 already; lineValue would convert it a second time and turn each
    // byte of a ü into a character of its own.
    return own.empty() ? controlsAsBlanks(lastRun) : lineValue(own);
}

}  // namespace

std::string statusFileText(const RunStatus& status, const std::string& updated) {
    // The order must match statusKeys, as keys and values are paired by index; the assertion below
    // catches a differing count but not two entries swapped.
    const std::string values[] = {std::to_string(status.processId),
                                  lineValue(status.since),
                                  lineValue(status.state),
                                  watchedText(status),
                                  ownOrLastRun(status.lastCall, status.lastRunCall),
                                  ownOrLastRun(status.lastPage, status.lastRunPage),
                                  lineValue(status.pagesWaiting),
                                  lineValue(status.callers),
                                  controlsAsBlanks(status.heartbeat),
                                  updated};
    static_assert(std::size(values) == std::size(statusKeys));
    std::string text;
    for (std::size_t i = 0; i < std::size(statusKeys); ++i)
        text += std::string(statusKeys[i]) + ": " + (values[i].empty() ? "none" : values[i]) + "\n";
    return text;
}

std::map<std::string, std::string> statusFileLines(const std::string& text) {
    std::map<std::string, std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed counts too; start then lands past the end and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Split at the first ": ", so the value may hold more of them: "last page: TIME call 3,
        // 5550100: Busy" gives the key "last page" and the rest whole. A line without one is
        // passed over, and emplace keeps the first of two equal keys.
        if (const std::size_t colon = line.find(": "); colon != std::string::npos)
            lines.emplace(line.substr(0, colon), line.substr(colon + 2));
        start = end + 1;
    }
    return lines;
}

void takeLastRun(RunStatus& status, const std::string& lastRunText) {
    // A forged file gives no more than a line's worth.
    constexpr std::size_t longestValue = 400;
    std::map<std::string, std::string> lines = statusFileLines(lastRunText);
    // A key the text lacks gives an empty value, which stays empty. The cut comes before the
    // marking, so a long value cannot lose the mark just added.
    status.lastRunCall = fromLastRun(lines["last call"].substr(0, longestValue));
    status.lastRunPage = fromLastRun(lines["last page"].substr(0, longestValue));
}

}  // namespace telomira
