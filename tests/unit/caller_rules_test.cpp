// The caller rules: patterns against numbers as the modem sent them, the
// cleaning both go through, and which rule decides a caller (the first
// that matches; withheld and missing caller IDs only by their words).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/caller_rules.h"

namespace telomira {
namespace {

using Unavailable = CallerId::Unavailable;

TEST(CallerRules, PatternsMatchTheWholeCleanedNumber) {
    struct Case {
        const char* pattern;
        const char* number;  // as the modem sent it
        bool matches;
    };
    // clang-format off
    const Case cases[] = {
        {"5551234", "5551234", true},
        {"5551234", "555123", false},
        {"5551234", "55512345", false},
        {"800*", "8005551234", true},
        {"800*", "800", true},                 // '*' stands for no digit too
        {"800*", "18005551234", true},         // a leading 1 is dropped
        {"800*", "+18005551234", true},        // and a leading +
        {"800*", "(800) 555-1234", true},      // brackets, blanks and dashes
        {"800*", "5558001234", false},
        {"*1234", "5551234", true},
        {"*1234", "5551235", false},
        {"555?234", "5551234", true},
        {"555?234", "555234", false},          // '?' is exactly one digit
        {"555??34", "5551234", true},
        {"*55*34", "5551234", true},           // the star backs off
        {"*55*34", "5551243", false},
        {"**", "5551234", true},
        {"5*5*5", "55", false},
        {"44*", "+441234567", true},           // + alone: other country codes stay
        {"0044*", "+441234567", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.number);
        EXPECT_EQ(patternMatches(c.pattern, ruleDigits(c.number)), c.matches);
    }
}

TEST(CallerRules, TheFirstMatchingRuleDecidesAndWordsNameCallersWithoutANumber) {
    const std::vector<CallerRule> rules = {
        {CallerAction::pickUp, "5551234", 3},   {CallerAction::ignore, "800*", 4},
        {CallerAction::ignore, "private", 6},   {CallerAction::hangUp, "900*", 7},
        {CallerAction::hangUp, "outofarea", 8}, {CallerAction::page, "unknown", 9},
        {CallerAction::page, "*", 11},          {CallerAction::ignore, "555*", 12},
    };
    auto caller = [](std::string number, Unavailable why = Unavailable::no, std::string name = {}) {
        CallerId id;
        id.number = std::move(number);
        id.numberUnavailable = why;
        id.name = std::move(name);
        return id;
    };
    struct Case {
        const char* what;
        CallerId caller;
        long line;  // 0: no rule
    };
    const Case cases[] = {
        {"the user's mobile", caller("5551234"), 3},
        {"toll free", caller("1-800-555-0000"), 4},
        {"a premium-rate number: hung up on", caller("+1 900 555 0000"), 7},
        {"another number: the catch-all before the later rule", caller("5559999"), 11},
        {"withheld", caller("", Unavailable::privateCaller), 6},
        {"out of area: hung up on by its word", caller("", Unavailable::outOfArea), 8},
        {"no caller ID at all", caller(""), 9},
        {"a name without a number: no pattern names it", caller("", Unavailable::no, "DOE JANE"), 0},
        {"a withheld name without a number: no caller ID", caller("", Unavailable::no, ""), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CallerRule* rule = matchingRule(rules, c.caller);
        EXPECT_EQ(rule ? rule->line : 0, c.line);
    }
    EXPECT_EQ(matchingRule({}, caller("5551234")), nullptr);
    // A digit pattern never stands for a caller without a number.
    EXPECT_EQ(matchingRule({{CallerAction::ignore, "*", 1}}, caller("", Unavailable::privateCaller)), nullptr);
}

}  // namespace
}  // namespace telomira
