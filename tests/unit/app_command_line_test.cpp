/*
 * Checks how the program's arguments become either a set of options or one sentence saying what is
 * wrong. Each test hands readCommandLine a list of arguments and looks at the reading it returns:
 * options is filled and problem empty for an accepted line, and options is empty for a refused
 * one. Most tests are tables, so a new rule is usually one more row. The last test ties the help
 * text to the reader by feeding the options it lists back into readCommandLine, so the two have to
 * be changed together.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace telomira {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, AcceptedLines) {
    struct Case {
        Arguments arguments;
        bool help, version;
        std::string directory, words;
    };
    // Words are joined with one blank and keep the case they were typed in, so fast and FAST both
    // pass but stay as they were. When an option is repeated the last value wins: --dir a --dir b
    // gives b. An empty value, as in --dir=, reads the same as no --dir at all, and --help and
    // --version may both be set.
    const Case cases[] = {
        {{}, false, false, "", ""},
        {{"FAST"}, false, false, "", "FAST"},
        {{"fast", "FAST", "fAsT"}, false, false, "", "fast FAST fAsT"},
        {{"--dir", "/srv/pager", "fast"}, false, false, "/srv/pager", "fast"},
        {{"fast", "--dir=data"}, false, false, "data", "fast"},
        // An option's value is not a word of the program, even when it looks like one.
        {{"--dir", "FAST"}, false, false, "FAST", ""},
        {{"--dir", "-odd-name"}, false, false, "-odd-name", ""},
        {{"--dir", "a", "--dir", "b"}, false, false, "b", ""},
        {{"--dir="}, false, false, "", ""},
        {{"--help"}, true, false, "", ""},
        {{"-h", "FAST"}, true, false, "", "FAST"},
        {{"--version"}, false, true, "", ""},
        {{"--version", "--help"}, true, true, "", ""},
        // "--" ends the options.
        {{"--", "FAST"}, false, false, "", "FAST"},
    };
    for (const Case& c : cases) {
        const CommandLineReading reading = readCommandLine(c.arguments);
        std::string shown;
        // The brackets show where each argument starts and ends, so a failure message tells one
        // argument with a blank in it from two arguments.
        for (const std::string& a : c.arguments) shown += "[" + a + "]";
        // An ASSERT, because the checks below dereference options. It ends the whole test, so the
        // later rows are not tried once a line is wrongly refused.
        ASSERT_TRUE(reading.options.has_value()) << shown << ": " << reading.problem;
        EXPECT_EQ(reading.options->showHelp, c.help) << shown;
        EXPECT_EQ(reading.options->showVersion, c.version) << shown;
        EXPECT_EQ(reading.options->dataDirectory, c.directory) << shown;
        EXPECT_EQ(reading.options->words, c.words) << shown;
        EXPECT_EQ(reading.problem, "") << shown;
    }
}

// The options of the events and the caller in the page; a command's text is
// one value, whatever it holds.
TEST(CommandLine, TheEventOptions) {
    struct Case {
        Arguments arguments;
        std::string eventsFile, eventCommand;
        bool pageCallerId;
        std::string words;
    };
    // Only the first = splits an option from its value: --on-event=a=b --c gives the command a=b
    // --c. A lone - is accepted here as the value of --events, although it is refused as a word.
    const Case cases[] = {
        {{"FAST"}, "", "", false, "FAST"},
        {{"--events", "events.jsonl", "FAST"}, "events.jsonl", "", false, "FAST"},
        {{"--events=/var/log/pager events", "--page-caller-id"}, "/var/log/pager events", "", true, ""},
        {{"--on-event", "logger -t telomira -- \"$TELOMIRA_EVENT\"", "fast"},
         "",
         "logger -t telomira -- \"$TELOMIRA_EVENT\"",
         false,
         "fast"},
        {{"--on-event=a=b --c", "--page-caller-id", "--events", "-"}, "-", "a=b --c", true, ""},
    };
    for (const Case& c : cases) {
        const CommandLineReading reading = readCommandLine(c.arguments);
        ASSERT_TRUE(reading.options.has_value()) << reading.problem;
        EXPECT_EQ(reading.options->eventsFile, c.eventsFile);
        EXPECT_EQ(reading.options->eventCommand, c.eventCommand);
        EXPECT_EQ(reading.options->pageCallerId, c.pageCallerId);
        EXPECT_EQ(reading.options->words, c.words);
    }
}

// --syslog is the program's option: it reaches the program's part of the
// line, which is what main hands on.
TEST(CommandLine, TheSyslogSwitchIsTheProgramsOption) {
    // The first element spells out the pair type because the list's type is deduced from it; the
    // second, in bare braces, would give the compiler nothing to deduce from.
    for (const auto& [arguments, on] : {std::pair<Arguments, bool>{{"FAST"}, false}, {{"--syslog", "FAST"}, true}}) {
        const CommandLineReading reading = readCommandLine(arguments);
        ASSERT_TRUE(reading.options.has_value()) << reading.problem;
        const Options& program = *reading.options;
        EXPECT_EQ(program.systemLog, on);
        EXPECT_EQ(reading.options->words, "FAST");
    }
}

TEST(CommandLine, RefusedLinesSayWhatIsWrong) {
    // The message quotes the option without its value, so --colour=blue is reported as '--colour'.
    // A word is quoted whole, even an empty one. FAST is a word and not an option, which is why
    // --fast is unknown.
    const std::pair<Arguments, std::string> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"FAST", "-x"}, "unknown option '-x'"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--colour=blue"}, "unknown option '--colour'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--dir"}, "option '--dir' needs a value (DIR)"},
        {{"FAST", "--dir"}, "option '--dir' needs a value (DIR)"},
        {{"--events"}, "option '--events' needs a value (FILE)"},
        {{"--on-event"}, "option '--on-event' needs a value (CMD)"},
        {{"--page-caller-id=yes"}, "option '--page-caller-id' takes no value"},
        // FAST is the only word taken, also after "--" and as "-".
        {{"now", "FAST"}, "unexpected word 'now' (only FAST is taken)"},
        {{"FASTER"}, "unexpected word 'FASTER' (only FAST is taken)"},
        {{"--dir", "a", "b"}, "unexpected word 'b' (only FAST is taken)"},
        {{"--", "--help"}, "unexpected word '--help' (only FAST is taken)"},
        {{"-", "FAST"}, "unexpected word '-' (only FAST is taken)"},
        {{"FAST", ""}, "unexpected word '' (only FAST is taken)"},
        {{"--syslog=daemon"}, "option '--syslog' takes no value"},
        // A problem anywhere refuses the line, --help before it included.
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
        {{"--version", "please"}, "unexpected word 'please' (only FAST is taken)"},
    };
    for (const auto& [arguments, problem] : cases) {
        const CommandLineReading reading = readCommandLine(arguments);
        // EXPECT is enough here, since options is not dereferenced, and the remaining rows still
        // run after a failure.
        EXPECT_FALSE(reading.options.has_value()) << problem;
        EXPECT_EQ(reading.problem, problem);
    }
}

// Every option the help text shows is one the reader takes, with a value
// where the help gives one, and the text fits an 80-column terminal.
TEST(CommandLine, HelpListsWhatTheReaderTakes) {
    const std::string help = helpText();
    // Matches a help line indented by two blanks: perhaps a short form such as "-h, ", then the
    // long option as group 1, then a value name in capitals after exactly one blank as group 2. A
    // line starting "  --dir DIR " gives --dir and DIR, while "  -h, --help " gives --help and
    // leaves group 2 unmatched.
    const std::regex optionInHelp(R"(^  (?:-\w, )?\s*(--[a-z-]+)(?: ([A-Z]+))?(?:\s|$))");
    std::istringstream lines(help);
    std::vector<std::string> listed;
    for (std::string text; std::getline(lines, text);) {
        EXPECT_LE(text.size(), 79u) << text;
        std::smatch match;
        // Lines that list no option, such as the usage line or the one for FAST, are passed over
        // after their length is checked.
        if (!std::regex_search(text, match, optionInHelp)) continue;
        listed.push_back(match[1]);
        Arguments arguments{match[1]};
        if (match[2].matched) arguments.push_back("value");
        EXPECT_TRUE(readCommandLine(arguments).options.has_value()) << text;
    }
    // The full list in the order of the help text. It also guards the pattern above: an option
    // line that no longer matched would be skipped in silence, and would be missed only here.
    EXPECT_EQ(listed, (std::vector<std::string>{"--callers", "--dir", "--events", "--on-event", "--page-caller-id",
                                                "--syslog", "--syslog-ident", "--status", "--test-page", "--check",
                                                "--help", "--version"}));
    EXPECT_NE(help.find("\n  FAST "), std::string::npos) << help;
    EXPECT_NE(help.find("\n  -h, --help "), std::string::npos) << help;
    // rfind with position 0 looks at the start of the text alone, so this says that the help
    // begins with the first line of usageText, its line end included.
    EXPECT_EQ(help.rfind(usageText().substr(0, usageText().find('\n') + 1), 0), 0u) << help;
}

}  // namespace
}  // namespace telomira
