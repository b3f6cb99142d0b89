/*
 * Appends each event as a JSON line; an append that throws leaves the trouble uncleared.
 */
#include "core/events_file_outlet.h"

#include "core/event_record.h"
#include "core/program.h"

namespace telomira {

void EventsFileOutlet::take(Program& p, const Event& event) {
    p.platform.eventsFile.appendLine(p.options.eventsFile, eventJsonLine(event));
    trouble.clear();
}

}  // namespace telomira
