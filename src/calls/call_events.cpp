/*
 * Fills events from the cycle's state or from a kept page; the page events built from a line end
 * in the overload that takes a page, so they share its rules.
 */
#include "calls/call_events.h"

#include "calls/line.h"
#include "core/text_values.h"

namespace telomira {

Event callEvent(const Line& line, EventName name, const std::string& result) {
    const State& s = line.s;
    Event event = plainEvent(name, trimRight(result));
    event.callNumber = s.callCount;
    event.rings = s.ringCount;
    event.caller = callerText(s.callerId);
    event.callerName = s.callerId.name;
    return event;
}

Event pageEvent(const PageAfterFault& page, EventName name, const std::string& dialled, const std::string& result) {
    Event event = plainEvent(name, trimRight(result));
    // Below 1 the page is for a call; a reminder, say 6, keeps the call fields as plainEvent left
    // them.
    if (page.reminderToSend < 1) {
        event.callNumber = page.callCount;
        event.rings = page.totalRings;
        event.caller = callerText(page.callerId);
        event.callerName = page.callerId.name;
    }
    event.dialled = dialled;
    return event;
}

Event pageEvent(const Line& line, EventName name, const std::string& dialled, const std::string& result) {
    return pageEvent(keptPageOf(line.s), name, dialled, result);
}

Event pageGivenUpEvent(const Line& line, const std::string& dialled, const std::string& result) {
    Event event = pageEvent(line, EventName::pageFailed, dialled, result);
    // pageEvent does not set this, so a pageFailed event alone does not say that the page is
    // dropped.
    event.givenUp = true;
    return event;
}

}  // namespace telomira
