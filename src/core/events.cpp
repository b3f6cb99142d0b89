/*
 * Gives events their outside names and builds the pieces an event is filled with: an event of name
 * and result only, the caller's text and the time stamp. The functions share no state and return
 * their results, so they can be called in any order.
 */
#include "core/events.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace telomira {

std::string_view eventNameText(EventName name) {
    switch (name) {
    case EventName::started: return "started";
    case EventName::ended: return "ended";
    case EventName::call: return "call";
    case EventName::pickUp: return "pick-up";
    case EventName::pageSent: return "page-sent";
    case EventName::pageFailed: return "page-failed";
    case EventName::reminder: return "reminder";
    case EventName::powerFailure: return "power-failure";
    case EventName::modemOffline: return "modem-offline";
    case EventName::modemBack: return "modem-back";
    case EventName::callersFile: return "callers-file";
    case EventName::pagesWaiting: return "pages-waiting";
    case EventName::watchStopped: return "watch-stopped";
    case EventName::watchResumed: return "watch-resumed";
    case EventName::watching: return "watching";
    case EventName::dialling: return "dialling";
    case EventName::modemNotResponding: return "modem-not-responding";
    case EventName::numbersForm: return "numbers-form";
    }
    // Reached only by a value outside the enumerators; with no default in the switch, a compiler
    // can warn about a new name that has no case.
    return "unknown";
}

bool reachesOutlets(EventName name) {
    return name != EventName::watching && name != EventName::dialling && name != EventName::modemNotResponding &&
           name != EventName::numbersForm;
}

Event plainEvent(EventName name, std::string result) {
    Event event;
    event.name = name;
    event.result = std::move(result);
    return event;
}

std::string callerText(const CallerId& id) {
    using Unavailable = CallerId::Unavailable;
    if (!id.number.empty()) return id.number;
    if (id.numberUnavailable == Unavailable::privateCaller) return "Private";
    if (id.numberUnavailable == Unavailable::outOfArea) return "Out of Area";
    return "";
}

std::string shownCallerText(const CallerId& id) {
    std::string caller = callerText(id);
    return caller.empty() ? id.name : caller;
}

std::string isoTime(const LocalTime& t) {
    // The sign is printed apart, taken from the seconds, so the offset is split as a positive
    // number: -12600 gives 210 minutes and "-03:30", and -1800 keeps its minus as "-00:30".
    const int offsetMinutes = std::abs(t.utcOffsetSeconds) / 60;
    char text[40];
    // The remainders bound the width of each field, so even odd clock values fit the 40 bytes; an
    // ordinary time takes 25 and the NUL.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year % 10000, t.month % 100,
                  t.day % 100, t.hour % 100, t.minute % 100, t.second % 100, t.utcOffsetSeconds < 0 ? '-' : '+',
                  offsetMinutes / 60 % 100, offsetMinutes % 60);
    return text;
}

}  // namespace telomira
