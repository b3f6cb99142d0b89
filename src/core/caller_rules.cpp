#include "core/caller_rules.h"

#include <algorithm>

namespace telomira {
namespace {

bool isDigitPattern(std::string_view pattern) {
    return !pattern.empty() && std::all_of(pattern.begin(), pattern.end(),
                                           [](char c) { return (c >= '0' && c <= '9') || c == '*' || c == '?'; });
}

// The word that names a caller without a number, or "" for one that
// brought a name: it is neither withheld nor without any caller ID.
std::string_view withoutNumberWord(const CallerId& caller) {
    using Unavailable = CallerId::Unavailable;
    if (caller.numberUnavailable == Unavailable::privateCaller) return "private";
    if (caller.numberUnavailable == Unavailable::outOfArea) return "outofarea";
    return caller.name.empty() ? "unknown" : "";
}

}  // namespace

std::string_view callerActionText(CallerAction action) {
    switch (action) {
    case CallerAction::ignore: return "ignore";
    case CallerAction::pickUp: return "pickup";
    case CallerAction::page: return "page";
    case CallerAction::pageAlways: return "always";
    case CallerAction::hangUp: return "hangup";
    }
    return "page";
}

std::string ruleDigits(std::string_view number) {
    std::string digits;
    for (char c : number)
        if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.') digits += c;
    if (digits.starts_with('+')) digits.erase(0, 1);
    // Goes after the '+', which would otherwise hide the country code: "+1 212-555-0100" becomes
    // "+12125550100", then "12125550100", then "2125550100".
    if (digits.starts_with('1')) digits.erase(0, 1);
    return digits;
}

bool patternMatches(std::string_view pattern, std::string_view digits) {
    // Iterative matching with one remembered star: linear in practice and
    // never deep, whatever a file holds.
    std::size_t p = 0, d = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (d < digits.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == digits[d])) {
            ++p;
            ++d;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = d;
        } else if (starAt != std::string_view::npos) {
            // A mismatch after a star lets that star take one digit more and tries again from
            // there. With "*55" against "555" the first try uses up the pattern at the second
            // digit; the retry from there matches to the end.
            p = starAt + 1;
            d = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over means the digits ran out first: "55?" does not match "55".
    return p == pattern.size();
}

const CallerRule* matchingRule(const std::vector<CallerRule>& rules, const CallerId& caller) {
    const bool hasNumber = !caller.number.empty();
    const std::string_view word = hasNumber ? std::string_view() : withoutNumberWord(caller);
    if (!hasNumber && word.empty()) return nullptr;
    const std::string digits = ruleDigits(caller.number);
    for (const CallerRule& rule : rules) {
        const bool matches =
            hasNumber ? isDigitPattern(rule.pattern) && patternMatches(rule.pattern, digits) : rule.pattern == word;
        if (matches) return &rule;
    }
    return nullptr;
}

}  // namespace telomira
