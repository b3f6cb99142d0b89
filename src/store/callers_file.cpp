/*
 * Turns the text of a callers file into rules, in the order of their lines. readCallersFile
 * fetches the text and shortens it if need be; parseCallerRules walks its lines, and ruleOf judges
 * each one, giving either a filled rule or a text that says what is wrong. A bad line does not
 * stop the reading. A missing file and a PlatformError from the read both come back as a reading
 * without rules whose readable is false.
 */
#include "store/callers_file.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <utility>

#include "core/state.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

constexpr std::string_view prefix = "Callers file";

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The carriage return counts as a blank, so lines ending in CR LF read like those ending in LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line's first word, and the rest of it without its blanks.
std::pair<std::string, std::string> wordAndRest(std::string_view line) {
    // On a line of nothing but blanks both iterators are line.end(), which gives an empty word and
    // an empty rest.
    const auto start = std::find_if_not(line.begin(), line.end(), isBlank);
    const auto end = std::find_if(start, line.end(), isBlank);
    std::string rest;
    std::copy_if(end, line.end(), std::back_inserter(rest), [](char c) { return !isBlank(c); });
    return {std::string(start, end), std::move(rest)};
}

std::optional<CallerAction> actionNamed(std::string_view word) {
    for (CallerAction action : {CallerAction::ignore, CallerAction::pickUp, CallerAction::page,
                                CallerAction::pageAlways, CallerAction::hangUp})
        if (word == callerActionText(action)) return action;
    return std::nullopt;
}

// The pattern as it is matched (written like a number, it is cleaned like
// one), or nothing when it is neither digits with '*' and '?' nor a word
// for a caller without a number.
std::optional<std::string> patternOf(const std::string& word) {
    if (word == "private" || word == "outofarea" || word == "unknown") return word;
    std::string pattern = ruleDigits(word);
    // all_of is true for an empty text, so a word that cleaning leaves empty has to be refused by
    // a test of its own.
    const bool digits = !pattern.empty() && std::all_of(pattern.begin(), pattern.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '?';
    });
    if (!digits) return std::nullopt;
    return pattern;
}

// What is wrong with a line (its action word and the pattern after it),
// or "" when it makes a rule.
std::string ruleOf(const std::string& word, const std::string& rest, CallerRule& rule) {
    const auto action = actionNamed(word);
    if (!action) return "\"" + word + "\" is not ignore, pickup, page, always or hangup";
    if (rest.empty()) return "no pattern after \"" + word + "\"";
    const auto pattern = patternOf(rest);
    if (!pattern) return "\"" + rest + "\" is not digits with * and ?, private, outofarea or unknown";
    rule.action = *action;
    rule.pattern = *pattern;
    return {};
}

}  // namespace

CallerRulesReading parseCallerRules(std::string_view text) {
    CallerRulesReading reading;
    std::size_t badLines = 0;
    long lineNumber = 0;
    // The bound lets start equal the size: a text ending in a line feed gives one more, empty
    // line, which is passed over. The loop ends because a last line without a line feed sets start
    // to the size plus one.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        const auto [word, rest] = wordAndRest(lowerCase(line));
        if (word.empty()) continue;
        CallerRule rule;
        rule.line = lineNumber;
        const std::string problem = ruleOf(word, rest, rule);
        if (problem.empty()) {
            reading.rules.push_back(std::move(rule));
            continue;
        }
        const std::string refused = "line " + std::to_string(lineNumber) + ": " + problem;
        if (reading.firstRefused.empty()) reading.firstRefused = refused;
        // Counted past the limit too: 8 bad lines give 5 texts here and "3 more lines" below.
        if (++badLines <= callersProblemsNamed) reading.problems.push_back(std::string(prefix) + " " + refused);
    }
    reading.refusedLines = badLines;
    if (badLines > callersProblemsNamed)
        reading.problems.push_back(std::string(prefix) + ": " + std::to_string(badLines - callersProblemsNamed) +
                                   " more lines not understood");
    return reading;
}

CallerRulesReading readCallersFile(Files& files, const std::string& name) {
    CallerRulesReading unreadable;
    unreadable.readable = false;
    std::optional<std::string> text;
    try {
        // Asking for one byte more than the cap tells a longer file from one of exactly the cap's
        // size.
        text = files.readFile(name, callersFileByteCap + 1);
    } catch (const PlatformError& error) {
        unreadable.problems.push_back(std::string(prefix) + ": " + error.what() + "; every call is paged");
        return unreadable;
    }
    if (!text) {
        unreadable.problems.push_back(std::string(prefix) + " " + name + " not found; every call is paged");
        return unreadable;
    }
    // When cut, the text is kept up to its last line feed, that one included. With none, rfind
    // gives npos, and npos + 1 wraps to 0, so nothing is left to parse.
    const bool cut = text->size() > callersFileByteCap;
    // A line cut in two could match more than it says: the part is dropped.
    if (cut) text->resize(text->rfind('\n', callersFileByteCap) + 1);
    CallerRulesReading reading = parseCallerRules(*text);
    if (cut)
        reading.problems.push_back(std::string(prefix) + ": only its first " +
                                   std::to_string(callersFileByteCap / (1024 * 1024)) + " MiB were read");
    return reading;
}

}  // namespace telomira
