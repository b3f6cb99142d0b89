// The events file (--events): one JSON object per event and line.
#pragma once

#include "core/event_outlet.h"

namespace telomira {

class EventsFileOutlet : public EventOutlet {
public:
    EventsFileOutlet() : EventOutlet("Events file: ") {}
    bool switchedOn(const Options& options) const override { return !options.eventsFile.empty(); }
    void take(Program& p, const Event& event) override;
};

}  // namespace telomira
