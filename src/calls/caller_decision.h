// The decision step of the callers file (--callers): which rule, if any,
// decides the call whose rings were just counted. The pick-up side acts on
// it once per call; the call event carries it.
#pragma once

#include <optional>

#include "core/caller_rules.h"
#include "core/events.h"

namespace telomira {

class Line;

// The first rule that matches the caller; nothing without --callers, for a
// simulated call (it has no caller), or when no rule matches.
std::optional<CallerRule> callerRuleFor(const Line& line);

// With --callers, the decision in the event of the call: the rule's action
// and its line, or "unmatched" for a call no rule decided (the pick-up mode
// does, as without the file).
void addDecision(const Line& line, Event& event, const std::optional<CallerRule>& rule);

}  // namespace telomira
