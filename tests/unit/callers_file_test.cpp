// Reading the callers file: rules with comments and blank lines, lines that
// cannot be read named with their numbers while the rest still applies, and
// a file that cannot be read at all leaving no rule in force.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/program.h"
#include "sim/sim_platform.h"
#include "store/callers_file.h"

namespace telomira {
namespace {

// Checks how callers-file text becomes rules and problem messages, first through parseCallerRules
// on plain strings, then through readCallersFile on the simulated file system. Rule holds the
// action, pattern and line number of a parsed rule in a form that compares with ==, and rulesOf
// converts a whole reading to it. A reading carries rules and problems side by side, so bad lines
// don't cost the good ones; only a file that can't be read at all clears readable and leaves the
// rules empty.
struct Rule {
    CallerAction action;
    std::string pattern;
    long line;
    bool operator==(const Rule&) const = default;
};

// Keeps the order of the file, which matters because the first matching rule decides a call.
std::vector<Rule> rulesOf(const CallerRulesReading& reading) {
    std::vector<Rule> rules;
    for (const CallerRule& r : reading.rules) rules.push_back({r.action, r.pattern, r.line});
    return rules;
}

TEST(CallersFile, GoodLinesAreRulesAndBadOnesAreNamedByTheirNumber) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Rule> rules;
        std::vector<std::string> problems;
    };
    using A = CallerAction;
    const Case cases[] = {
        {"the example of the manual page",
         "ignore 800*          # no page for toll-free callers\n"
         "ignore private       # nor for withheld numbers\n"
         "pickup 5551234       # my own mobile\n"
         "\n"
         "# everything else\n"
         "page *\n",
         {{A::ignore, "800*", 1}, {A::ignore, "private", 2}, {A::pickUp, "5551234", 3}, {A::page, "*", 6}},
         {}},
        {"CR LF line ends, tabs, capitals, numbers written as one would, blanks and all",
         "IGNORE\t+1(800)*\r\n  Pickup\t555-1234  \r\nPAGE OutOfArea\r\npickup (555) 987-6543\n"
         "ignore +1 (800) 555-1234 # a telemarketer\nAlways 555 0100\nHangUp\t+1 (900) *\n",
         {{A::ignore, "800*", 1},
          {A::pickUp, "5551234", 2},
          {A::page, "outofarea", 3},
          {A::pickUp, "5559876543", 4},
          {A::ignore, "8005551234", 5},
          {A::pageAlways, "5550100", 6},
          {A::hangUp, "900*", 7}},
         {}},
        {"bad lines among good ones",
         "hang-up 800*\nignore\nignore   # nothing but a comment\npickup 55x1234\npage *\npage 1\n",
         {{A::page, "*", 5}},
         {"Callers file line 1: \"hang-up\" is not ignore, pickup, page, always or hangup",
          "Callers file line 2: no pattern after \"ignore\"", "Callers file line 3: no pattern after \"ignore\"",
          "Callers file line 4: \"55x1234\" is not digits with * and ?, private, outofarea or unknown",
          "Callers file line 6: \"1\" is not digits with * and ?, private, outofarea or unknown"}},
        {"many bad lines: the first named, the rest counted",
         "x\nx\nx\nx\nx\nx\nx\nignore 9*\n",
         {{A::ignore, "9*", 8}},
         {"Callers file line 1: \"x\" is not ignore, pickup, page, always or hangup",
          "Callers file line 2: \"x\" is not ignore, pickup, page, always or hangup",
          "Callers file line 3: \"x\" is not ignore, pickup, page, always or hangup",
          "Callers file line 4: \"x\" is not ignore, pickup, page, always or hangup",
          "Callers file line 5: \"x\" is not ignore, pickup, page, always or hangup",
          "Callers file: 2 more lines not understood"}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CallerRulesReading reading = parseCallerRules(c.text);
        // Stays true with bad lines and with empty text: it tells whether the text could be read,
        // not whether every line was understood.
        EXPECT_TRUE(reading.readable);
        EXPECT_EQ(rulesOf(reading), c.rules);
        EXPECT_EQ(reading.problems, c.problems);
    }
}

TEST(CallersFile, AFileThatCannotBeReadLeavesNoRule) {
    SimPlatform sim;
    Program program(sim.platform);
    CallerRulesReading missing = readCallersFile(program.platform.files, "callers.txt");
    EXPECT_FALSE(missing.readable);
    EXPECT_TRUE(missing.rules.empty());
    EXPECT_EQ(missing.problems, std::vector<std::string>{"Callers file callers.txt not found; every call is paged"});

    // The file exists and holds a catch-all rule, so this is a refused read rather than a missing
    // file, and a rule that slipped through would show.
    sim.files.put("callers.txt", "ignore *\n");
    sim.files.failReadsOf("callers.txt", EACCES);
    CallerRulesReading denied = readCallersFile(program.platform.files, "callers.txt");
    EXPECT_FALSE(denied.readable);
    EXPECT_TRUE(denied.rules.empty());
    // The checks below index the first problem, so the test has to stop here if there is none.
    ASSERT_EQ(denied.problems.size(), 1u);
    // Only the start and end are compared, which leaves the wording between them free.
    EXPECT_TRUE(denied.problems[0].starts_with("Callers file: cannot read callers.txt")) << denied.problems[0];
    EXPECT_TRUE(denied.problems[0].ends_with("; every call is paged")) << denied.problems[0];
}

TEST(CallersFile, ALongFileIsCutAtALineEnd) {
    SimPlatform sim;
    Program program(sim.platform);
    // The cap falls inside the last rule: "ignore 5551234" must not become
    // a shorter, wider pattern.
    std::string text = "ignore 800*\n";
    // The first rule is 12 bytes, so this comment line brings the text to 9 bytes below the cap.
    // Of the next rule only "ignore 55" would fit, and taken as it stands it would be a rule for
    // 55. Cutting back to the line end drops it whole, without a message about a bad line.
    text += std::string(callersFileByteCap - text.size() - 10, '#') + "\n";
    text += "ignore 5551234\n";
    sim.files.put("callers.txt", text);
    const CallerRulesReading reading = readCallersFile(program.platform.files, "callers.txt");
    EXPECT_EQ(rulesOf(reading), (std::vector<Rule>{{CallerAction::ignore, "800*", 1}}));
    EXPECT_EQ(reading.problems, std::vector<std::string>{"Callers file: only its first 4 MiB were read"});
}

}  // namespace
}  // namespace telomira
