#include "calls/caller_decision.h"

#include <string>

#include "calls/line.h"

namespace telomira {
namespace {

std::optional<CallerRule> ruleFor(const Line& line, const CallerId& caller) {
    if (line.options.callersFile.empty() || line.s.simulateRequest > 0) return std::nullopt;
    const CallerRule* rule = matchingRule(line.callerRules.rules, caller);
    if (rule == nullptr) return std::nullopt;
    return *rule;
}

}  // namespace

std::optional<CallerRule> callerRuleFor(const Line& line) {
    std::optional<CallerRule> rule = ruleFor(line, line.s.callerId);
    // Rings whose times are unknown (the program stood still) may be of
    // several calls, and the caller the modem said last is only the last
    // one's: its rule pages them all, it keeps none from being paged.
    const bool pages = rule && (rule->action == CallerAction::page || rule->action == CallerAction::pageAlways);
    if (line.s.ringTimesUnknown && !pages) return std::nullopt;
    return rule;
}

bool hangUpRuleDecides(const Line& line, const Rings& rings) {
    const CallerId& caller = rings.callerId;
    const bool known =
        !caller.number.empty() || caller.numberUnavailable != CallerId::Unavailable::no || rings.count >= 2;
    if (!known || rings.timesUnknown) return false;
    const std::optional<CallerRule> rule = ruleFor(line, caller);
    return rule && rule->action == CallerAction::hangUp;
}

void addDecision(const Line& line, Event& event, const std::optional<CallerRule>& rule) {
    if (line.options.callersFile.empty()) return;
    if (!rule) {
        event.decision = "unmatched";
        return;
    }
    event.decision = std::string(callerActionText(rule->action));
    event.ruleLine = rule->line;
}

}  // namespace telomira
