// The decision step of the callers file (--callers): which rule, if any,
// decides the call whose rings were just counted. The pick-up side acts on
// it once per call; the call event carries it. A hangup rule acts while the
// call still rings, so it is asked for as the rings come in.
#pragma once

#include <optional>

#include "core/caller_rules.h"
#include "core/events.h"
#include "modem/modem.h"

namespace telomira {

class Line;

// The first rule that matches the caller; nothing without --callers, for a
// simulated call (it has no caller), when no rule matches, or when a rule
// that keeps a call from being paged meets rings whose times are unknown.
std::optional<CallerRule> callerRuleFor(const Line& line);

// True as soon as the rings counted so far show a hangup rule deciding the
// call: a number or the reason it is withheld came, or a second ring came
// without either (a caller-ID block comes before the second ring, so a
// call without any is known then). A name alone is matched by no rule.
bool hangUpRuleDecides(const Line& line, const Rings& rings);

// With --callers, the decision in the event of the call: the rule's action
// and its line, or "unmatched" for a call no rule decided (the pick-up mode
// does, as without the file).
void addDecision(const Line& line, Event& event, const std::optional<CallerRule>& rule);

}  // namespace telomira
