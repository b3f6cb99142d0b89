// The command line of telomira: the options of one table (name, value,
// help text, the field it sets), and the word FAST (anywhere, in any case),
// which goes to the program and skips the title screen; any other word is
// refused. Reading it is pure: it says what was asked or what is
// wrong, and main acts on that before touching the terminal or any file.
// A new option is one row of the table and one field: of Options when the
// program uses it, of CommandLine when only main does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/options.h"

namespace telomira {

// The program's options (handed to it as they are) and what main acts on.
struct CommandLine : Options {
    bool showHelp = false;
    bool showVersion = false;
    bool showStatus = false;     // --status: tell whether one runs in the directory, and exit
    bool testPage = false;       // --test-page: have the one running there send the test page of F5
    bool checkSettings = false;  // --check: print the settings and what would be sent, and exit
    std::string dataDirectory;   // empty: the current directory
    std::string words;           // the FAST words, joined by blanks
};

struct CommandLineReading {
    std::optional<CommandLine> options;  // empty when the line cannot be used
    std::string problem;                 // what is wrong with it, for the usage message
};

// Reads the arguments after the program's name. Options are "--name" (a
// value as the next argument or after '='), "-h"; "--" ends the options;
// "-" alone is a word (and refused, as every word but FAST).
CommandLineReading readCommandLine(const std::vector<std::string>& arguments);

// The --help text: usage, every option of the table, FAST, the files, the
// environment and the exit statuses.
std::string helpText();

// The short usage lines printed on standard error after a problem.
std::string usageText();

}  // namespace telomira
