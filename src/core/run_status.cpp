#include "core/run_status.h"

#include <iterator>
#include <utility>

#include "core/caller_text.h"
#include "core/text_values.h"
#include "platform/cp437.h"

namespace telomira {
namespace {

// A value stays on its line whatever the modem or the caller sent.
std::string lineValue(const std::string& cp437) { return controlsAsBlanks(cp437TextToUtf8(cp437)); }

std::string callOf(const Event& event) { return event.callNumber ? "call " + std::to_string(*event.callNumber) : ""; }

std::string callText(const Event& event) {
    std::string text = event.time + " " + callOf(event);
    if (event.rings) text += ", " + std::to_string(*event.rings) + (*event.rings == 1 ? " ring" : " rings");
    // The caller's texts came from the modem (core/caller_text.h); the rest is
    // code page 437.
    std::string caller = event.caller;
    if (!event.callerName.empty() && event.callerName != caller) caller += (caller.empty() ? "" : " ") + event.callerName;
    if (!caller.empty()) text += ", caller " + callerTextToCp437(caller);
    // What the callers file decided, and by which rule.
    if (!event.decision.empty()) text += ", " + event.decision;
    if (event.ruleLine) text += " (rule " + std::to_string(*event.ruleLine) + ")";
    return text;
}

// What a page is for: "call 3", or "reminder" for a page without a call.
std::string pageSubject(const Event& event, const std::string& pageFor) {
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
    if (event.waiting.value_or(0) == 0) return "";
    std::string text = std::to_string(*event.waiting) + ": " + pageSubject(event, pageFor);
    if (!event.dialled.empty()) text += ", to dial " + event.dialled;
    if (!event.result.empty()) text += ", " + event.result;
    return text;
}

bool change(std::string& field, std::string value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace

bool takeIntoStatus(RunStatus& status, const Event& event) {
    switch (event.name) {
    case EventName::started:
        status.since = event.time;
        return change(status.state, "starting");
    case EventName::watching:
    case EventName::modemBack: return change(status.state, "watching");
    case EventName::dialling: return change(status.state, diallingText(event, status.pageFor));
    case EventName::modemOffline:
        return change(status.state, event.result.empty() ? "off line" : "off line: " + event.result);
    case EventName::modemNotResponding: return change(status.state, "modem not responding: " + event.result);
    case EventName::ended: return change(status.state, "ended " + event.time + ": " + event.result);
    case EventName::call: return change(status.lastCall, callText(event));
    case EventName::pickUp: return change(status.lastCall, callText(event) + ", " + event.result);
    case EventName::reminder: status.pageFor = "reminder"; return false;
    case EventName::powerFailure: status.pageFor = "power failure"; return false;
    case EventName::pagesWaiting: return change(status.pagesWaiting, waitingText(event, status.pageFor));
    case EventName::callersFile: return change(status.callers, event.result);
    case EventName::pageSent:
    case EventName::pageFailed: {
        bool changed = change(status.lastPage, pageText(event, status.pageFor));
        // The attempt is over; the line is watched until the next one.
        if (status.state.starts_with("dialling")) changed = change(status.state, "watching") || changed;
        return changed;
    }
    }
    return false;
}

std::string statusFileText(const RunStatus& status, const std::string& updated) {
    const std::string* values[] = {nullptr,          &status.since,        &status.state,   &status.lastCall,
                                   &status.lastPage, &status.pagesWaiting, &status.callers, &updated};
    std::string text;
    for (std::size_t i = 0; i < std::size(statusKeys); ++i) {
        const std::string value = i == 0 ? std::to_string(status.processId) : lineValue(*values[i]);
        text += std::string(statusKeys[i]) + ": " + (value.empty() ? "none" : value) + "\n";
    }
    return text;
}

}  // namespace telomira
