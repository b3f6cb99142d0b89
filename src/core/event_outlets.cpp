#include "core/event_outlets.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/events.h"
#include "core/program.h"

namespace telomira {

void emitEvent(Program& p, Event event) {
    if (event.time.empty()) event.time = isoTime(p.localTime());
    for (EventOutlet* outlet : p.outlets->all()) {
        if (!outlet->switchedOn(p.options) || !outlet->takes(event.name)) continue;
        try {
            outlet->take(p, event);
        } catch (const std::exception& error) {
            outlet->trouble.note(p, error.what());
        }
    }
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
