#include "calls/caller_decision.h"

#include <string>

#include "calls/line.h"

namespace telomira {

std::optional<CallerRule> callerRuleFor(const Line& line) {
    if (line.options.callersFile.empty() || line.s.simulateRequest > 0) return std::nullopt;
    const CallerRule* rule = matchingRule(line.callerRules.rules, line.s.callerId);
    if (rule == nullptr) return std::nullopt;
    return *rule;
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
