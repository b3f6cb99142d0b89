// The events of the call handling, filled from the state of the cycle: the
// call number, the rings and the caller of the call (or of the latest call
// of the cycle), and for a page the number dialled and the result.
#pragma once

#include <string>

#include "core/events.h"
#include "core/state.h"

namespace telomira {

class Line;

// A call whose rings were counted, or (with its result) a pick-up call.
Event callEvent(const Line& line, EventName name, const std::string& result = {});
// The outcome of a page to `dialled`. A reminder or power-failure page
// carries no call, rings or caller.
Event pageEvent(const Line& line, EventName name, const std::string& dialled, const std::string& result);
// The same for a page as it was kept (its call, not the one the state holds now).
Event pageEvent(const PageAfterFault& page, EventName name, const std::string& dialled, const std::string& result);
// A page that failed and is not tried again (no retries left, nothing to dial).
Event pageGivenUpEvent(const Line& line, const std::string& dialled, const std::string& result);

}  // namespace telomira
