// The decision step of the callers file (--callers): which rule, if any,
// decides the call whose rings were just counted. The pick-up side acts on
// it once per call; the call event carries it.
#pragma once

#include <optional>

#include "core/caller_rules.h"
#include "core/events.h"

namespace telomira {

class Program;

// The first rule that matches the caller; nothing without --callers, for a
// simulated call (it has no caller), or when no rule matches.
std::optional<CallerRule> callerRuleFor(const Program& p);

// The decision and the rule's line, in the event of the call.
void addDecision(Event& event, const std::optional<CallerRule>& rule);

}  // namespace telomira
