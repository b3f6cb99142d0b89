// The events of a run as one record each, and the one place that hands them
// to the outlets (core/event_outlets.h): the status file (always) and those
// switched on by the command line, the events file (one JSON object per
// line), the event command (run with the record in its environment) and the
// system log. The call log stays as it is, with its own writes at the same
// moments: its lines come in pieces (an open prefix, then the result).
//
// Emitting never throws and never waits: an outlet that fails is noted on
// the status panel and the call goes on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/caller_id.h"
#include "platform/platform.h"

namespace telomira {

class Program;

enum class EventName {
    started,       // the program started
    ended,         // the program ends (result: how)
    call,          // a call's rings were counted (call, rings, caller)
    pickUp,        // a pick-up call (result: detected, pending or ignored)
    pageSent,      // a number was paged (dialled, result)
    pageFailed,    // an attempt failed or nothing could be dialled (dialled, result)
    reminder,      // a reminder page is due
    powerFailure,  // the power-failure page is due
    modemOffline,  // the modem went off line (result: the cause, when known)
    modemBack,     // the modem answers again after being off line
    pagesWaiting,  // what waits to be sent changed (waiting: how many; of the first: call, dialled, result)
    callersFile,   // the callers file was read (result: how many rules, or what is wrong)
    watchStopped,  // nothing watches the line any more (result: the state instead)
    watchResumed,  // the line is watched again
    // Moments only the status file takes (core/status_file.h); the events
    // file and the event command never see them.
    watching,            // the modem was set up and the line is watched
    dialling,            // a page's attempt begins (dialled)
    modemNotResponding,  // the modem check failed (result: why); a dialog waits
    numbersForm,         // the phone numbers form waits for the list (no usable numbers file)
};

// False for the moments only the status file takes.
bool reachesOutlets(EventName name);

// "started", "call", "page-sent" ...: the name in the events file and in
// TELOMIRA_EVENT.
std::string_view eventNameText(EventName name);

struct Event {
    EventName name = EventName::started;
    std::optional<long> callNumber;
    std::optional<long> rings;
    // What the caller's modem sent (UTF-8 or Latin-1, see core/caller_text.h),
    // unlike the program's own texts here, which are code page 437.
    std::string caller;           // the number, "Private" or "Out of Area"; empty when not known, never the name
    std::string callerName;       // the name sent with it, if any
    std::string dialled;          // the number dialled
    std::string result;           // the result text, trailing blanks dropped
    std::string time;             // local time, ISO 8601 with its offset; emitEvent fills it
    bool givenUp = false;         // a failed page that is not tried again
    bool sentAgain = false;       // an attempt a modem fault cut short: its page is sent again
    std::optional<long> waiting;  // pages waiting to be sent (pages-waiting)
    // What the callers file decided for a call ("ignore", "pickup", "page";
    // empty without --callers) and the line of the rule (none when no rule
    // matched and the pick-up rules decide).
    std::string decision;
    std::optional<long> ruleLine;
};

// An event with only its name and, where given, its result.
Event plainEvent(EventName name, std::string result = {});

// The caller as reported: the number or the reason it was withheld; empty
// when neither came (a name is no number).
std::string callerText(const CallerId& id);
// The caller as the screen shows it: that, or the name when only a name came.
std::string shownCallerText(const CallerId& id);

// "2026-12-20T14:05:07+01:00".
std::string isoTime(const LocalTime& time);

// Hands the event to every outlet that is switched on and takes it; it
// lives with the outlets (core/event_outlets.cpp), so that what an event
// is stays apart from the program that carries it out.
void emitEvent(Program& p, Event event);

// Where the events of a part of the program go, for the parts that need no
// more of the program than that (the call handling): in the program, the
// Program's outlets (emitEvent); in a test, a list.
class EventSink {
public:
    virtual void emit(Event event) = 0;

protected:
    ~EventSink() = default;
};

}  // namespace telomira
