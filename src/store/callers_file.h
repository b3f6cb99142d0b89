// The callers file of --callers: one rule a line, "ACTION PATTERN", where
// ACTION is ignore, pickup, page, always or hangup and the pattern is the
// rest of the line without its blanks ("pickup (555) 987-6543"); '#'
// starts a comment, blank lines are passed over, words are read without
// regard to case. A line that cannot be read is reported with its number and the rest
// of the file still applies.
// Reading reports what it found; the caller decides what the user sees.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/caller_rules.h"

namespace telomira {

class Files;

// A blocklist kept by a cron job may be long; beyond this much the rest of
// the file is not read (and that is reported).
inline constexpr std::size_t callersFileByteCap = 4 * 1024 * 1024;
// At most this many bad lines are reported one by one; the rest as a count.
inline constexpr std::size_t callersProblemsNamed = 5;

struct CallerRulesReading {
    std::vector<CallerRule> rules;
    // What to tell about it, one text each: "Callers file line 3: ...".
    std::vector<std::string> problems;
    bool readable = true;          // false: nothing could be read, no rule applies
    std::size_t refusedLines = 0;  // lines that are no rule
    std::string firstRefused;      // the first of them: "line 3: ..."
};

// The rules of the file's text; bad lines reported, the others kept.
CallerRulesReading parseCallerRules(std::string_view text);

// Reads the file through the platform's files.
CallerRulesReading readCallersFile(Files& files, const std::string& name);

}  // namespace telomira
