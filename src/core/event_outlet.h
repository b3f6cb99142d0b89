// One outlet of the events: switched on by an option, handed each event,
// and looked after at every step of the wait (for work it keeps running).
// Handing an event on never waits; a failure is noted on the status panel
// once, until the outlet works again. The outlets of a run are listed in
// core/event_outlets.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/events.h"
#include "core/options.h"

namespace telomira {

class Program;

// A trouble of an outlet, noted once with the outlet's prefix ("Events
// file: "), and again only after the outlet has worked since.
class TroubleNote {
public:
    explicit TroubleNote(std::string prefix) : prefix_(std::move(prefix)) {}
    void note(Program& p, std::string_view what);
    void clear() { noted_ = false; }

private:
    std::string prefix_;
    bool noted_ = false;
};

class EventOutlet {
public:
    explicit EventOutlet(std::string troublePrefix) : trouble(std::move(troublePrefix)) {}
    virtual ~EventOutlet() = default;
    EventOutlet(const EventOutlet&) = delete;
    EventOutlet& operator=(const EventOutlet&) = delete;

    virtual bool switchedOn(const Options& options) const = 0;
    // Whether the outlet is handed events of this name: the moments only the
    // status shows reach no other outlet.
    virtual bool takes(EventName name) const { return reachesOutlets(name); }
    // Hands the event on. A failure may be thrown: it is noted as the
    // outlet's trouble.
    virtual void take(Program& p, const Event& event) = 0;
    // Work the outlet has going; at every step of the wait, switched on or
    // not. Never blocks.
    virtual void service(Program&) {}
    // When service has something to do next without being woken.
    virtual std::int64_t deadlineMs() const { return noDeadline; }

    TroubleNote trouble;
};

}  // namespace telomira
