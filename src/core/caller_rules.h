// The caller rules of --callers: what to do with a call by who is calling.
// A rule is an action and a pattern; the first rule whose pattern matches
// the caller decides, and a caller no rule matches is left to the pick-up
// rules, as every call is without the option. Reading the rules from their
// file is store/callers_file.h; acting on the decision is the call handling's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/caller_id.h"
#include "platform/platform.h"

namespace telomira {

enum class CallerAction {
    ignore,      // no page for the call: it ends "Caller Ignored"
    pickUp,      // the user's own pick-up call
    page,        // paged as usual: the pick-up mode in force still applies
    pageAlways,  // paged whatever the pick-up mode and the rings
    hangUp,      // the line taken and dropped, no page: it ends "Caller Hung Up On"
};

// "ignore", "pickup", "page", "always", "hangup": the words of the file and
// of the events.
std::string_view callerActionText(CallerAction action);

struct CallerRule {
    CallerAction action = CallerAction::page;
    // Digits with '*' (any digits, none included) and '?' (one digit), or
    // one of the words "private", "outofarea", "unknown".
    std::string pattern;
    long line = 0;  // its line in the file, from 1
    bool operator==(const CallerRule&) const = default;
};

// The rules in force, and what the watch of their file last saw and told.
struct CallerRules {
    std::vector<CallerRule> rules;
    bool read = false;                   // the file was read once
    std::optional<FileStamp> fileStamp;  // how the file stood when last read
    std::int64_t readAtMs = 0;           // when, on the monotonic clock
    bool readAgain = false;              // asked, or changed, and not read yet
    std::vector<std::string> told;       // what the last reading said
};

// The number as the rules see it: blanks, '-', '(', ')' and '.' removed, then
// a leading '+', then a leading '1' (the country code of the North American
// plan, as dialled from within it).
std::string ruleDigits(std::string_view number);

// True when the digits match the pattern as a whole.
bool patternMatches(std::string_view pattern, std::string_view digits);

// The first rule that matches the caller, or nothing. A number is matched
// by the digit patterns; a withheld number by "private" (or "outofarea");
// a call without any caller ID (no number, no name, no reason) by
// "unknown". A call that brought only a name is matched by no pattern.
const CallerRule* matchingRule(const std::vector<CallerRule>& rules, const CallerId& caller);

}  // namespace telomira
