/*
 * Stamps an event with the time and offers it to the outlets in the order of all(), and gives them
 * their turn at a step of the wait. Once an event has gone round, the status outlet's record is
 * compared with watchStoppedSaid, and a change of the watch goes out as an event of its own by the
 * same path.
 */
#include "core/event_outlets.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/events.h"
#include "core/program.h"

namespace telomira {

const RunStatus& runStatusOf(const Program& p) { return p.outlets->status.status(); }

namespace {

// watch-stopped when the record has the line unwatched, with the state
// instead; watch-resumed once it is watched again. A start that reaches
// the watch directly has neither.
void followWatch(Program& p) {
    const RunStatus& status = p.outlets->status.status();
    bool& said = p.outlets->watchStoppedSaid;
    if (status.watch == LineWatch::stopped && !said) {
        // The flag is set before the event goes out: emitEvent ends in followWatch again, and with
        // the flag still false it would emit watch-stopped without end.
        said = true;
        emitEvent(p, plainEvent(EventName::watchStopped, status.state));
    } else if (status.watch == LineWatch::watched && said) {
        said = false;
        emitEvent(p, plainEvent(EventName::watchResumed));
    }
}

}  // namespace

void emitEvent(Program& p, Event event) {
    if (event.time.empty()) event.time = isoTime(p.localTime());
    for (EventOutlet* outlet : p.outlets->all()) {
        if (!outlet->switchedOn(p.options) || !outlet->takes(event.name)) continue;
        // A throw ends this outlet's turn only; those after it still get the event.
        try {
            outlet->take(p, event);
        } catch (const std::exception& error) {
            outlet->trouble.note(p, error.what());
        }
    }
    followWatch(p);
}

void serviceOutlets(Program& p) {
    for (EventOutlet* outlet : p.outlets->all()) {
        try {
            outlet->service(p);
        } catch (const std::exception& error) {
            outlet->trouble.note(p, error.what());
        }
    }
}

std::int64_t outletsDeadlineMs(Program& p) {
    std::int64_t next = noDeadline;
    for (const EventOutlet* outlet : p.outlets->all()) next = std::min(next, outlet->deadlineMs());
    return next;
}

}  // namespace telomira
