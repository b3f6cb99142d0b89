#include "calls/caller_decision.h"

#include <string>

#include "core/program.h"

namespace telomira {

std::optional<CallerRule> callerRuleFor(const Program& p) {
    if (p.options.callersFile.empty() || p.s.simulateRequest > 0) return std::nullopt;
    const CallerRule* rule = matchingRule(p.callerRules.rules, p.s.callerId);
    if (rule == nullptr) return std::nullopt;
    return *rule;
}

void addDecision(const Program& p, Event& event, const std::optional<CallerRule>& rule) {
    if (p.options.callersFile.empty()) return;
    if (!rule) {
        event.decision = "unmatched";
        return;
    }
    event.decision = std::string(callerActionText(rule->action));
    event.ruleLine = rule->line;
}

}  // namespace telomira
