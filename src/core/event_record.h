// The two forms an event takes outside the program: one line of JSON for
// the events file, and the TELOMIRA_* variables of the event command. The
// program's texts are code page 437 bytes, the caller and the name as the
// caller's modem sent them Latin-1; both forms carry them as UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/events.h"

namespace telomira {

// {"time":...,"event":...} and a line feed; the fields that do not apply to
// the event are left out.
std::string eventJsonLine(const Event& event);

// TELOMIRA_EVENT, _TIME, _CALL, _RINGS, _CALLER, _NAME, _DIALLED, _RESULT,
// _DECISION and _RULE, every one present, empty where it does not apply.
std::vector<std::pair<std::string, std::string>> eventEnvironment(const Event& event);

}  // namespace telomira
