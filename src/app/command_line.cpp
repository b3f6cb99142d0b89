/*
 * Turns the program's arguments into a filled CommandLine or the text of one problem, and builds
 * the help from the same table that drives the parsing. readCommandLine walks the arguments once:
 * words go through isFast to addWord, while options are looked up by findOption and stored by
 * setOption through the row's member pointer. The type of that pointer decides whether an option
 * takes a value, for the parser and the help alike. Nothing here prints or exits, and no state
 * outlives a call, so the caller decides what a result leads to.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <variant>

namespace telomira {
namespace {

// What an option sets: a switch turns a flag on, an option with a value
// stores its text.
using OptionTarget = std::variant<bool CommandLine::*, std::string CommandLine::*>;

// The target alone decides whether a value is taken; valueName just feeds the help label and the
// "needs a value" message. The two must be kept in agreement by hand, or the help would show a
// value the parser does not take, or leave out one it needs.
struct OptionRow {
    std::string_view name;       // "--dir"
    std::string_view shortName;  // "-h", or empty
    std::string_view valueName;  // "DIR" for an option with a value, empty for a switch
    std::string_view help;       // one line, or several separated by '\n'
    OptionTarget target;
};

// The order here is the order of the help. Line breaks in a help text are placed by hand, because
// appendHelpRow breaks nowhere else and puts 20 columns before each line.
constexpr OptionRow optionTable[] = {
    {"--callers", "", "FILE",
     "rules by caller ID, one a line, first match wins: ignore\n"
     "PATTERN (no page), pickup PATTERN (the user's pick-up\n"
     "call), page PATTERN (paged as usual, by the pick-up mode),\n"
     "always PATTERN (paged, whatever the rings), hangup PATTERN\n"
     "(the call answered and dropped at once, no page); a\n"
     "pattern is digits with * and ?, or private, outofarea,\n"
     "unknown. Read at start and when it changed (looked at\n"
     "once a minute and on SIGUSR1); see telomira(1)",
     &CommandLine::callersFile},
    {"--dir", "", "DIR",
     "keep the settings, numbers and reminders files, and a call\n"
     "log named without a directory, in DIR (which must exist)\n"
     "instead of the current directory",
     &CommandLine::dataDirectory},
    {"--events", "", "FILE",
     "append one JSON object per event to FILE, a line each:\n"
     "the program started and ended, a call (its rings, caller\n"
     "and what the callers file decided), a pick-up call, a page\n"
     "sent or failed, a reminder or power-failure page due, the\n"
     "modem off line and back, the callers file read",
     &CommandLine::eventsFile},
    {"--on-event", "", "CMD",
     "run CMD through /bin/sh -c for each event, detached, never\n"
     "waited for and ended after 60 seconds, with the event in\n"
     "TELOMIRA_EVENT, _TIME, _CALL, _RINGS, _CALLER, _NAME,\n"
     "_DIALLED, _RESULT, _DECISION and _RULE; its output goes\n"
     "to TL_HOOK.LOG\n"
     "beside the call log",
     &CommandLine::eventCommand},
    {"--page-caller-id", "", "",
     "send the caller's number (from caller ID) in the page,\n"
     "right after the call number",
     &CommandLine::pageCallerId},
    {"--syslog", "", "",
     "write the program's life to the system log (the journal),\n"
     "facility daemon, ident telomira, a line each: started, the\n"
     "line not watched (a warning, again every 30 minutes) and\n"
     "watched again, the modem off line and back, each call and\n"
     "each page sent or failed, ended; never waits for the log\n"
     "and writes at most a few lines a minute\n"
     "(TELOMIRA_SYSLOG_SOCKET names another socket than /dev/log)",
     &CommandLine::systemLog},
    {"--syslog-ident", "", "NAME",
     "as --syslog, with NAME in place of the ident telomira\n"
     "(letters, digits, . _ - @): two phone lines told apart",
     &CommandLine::systemLogIdent},
    {"--status", "", "",
     "say whether a Telomira runs in the data directory and\n"
     "exit: its process id, since when, the modem's state, the\n"
     "last call and the last page, as \"key: value\" lines; exit\n"
     "status 0 when one runs and watches the line, 1 when one\n"
     "runs but does not watch it (a form or dialog waits, the\n"
     "modem is off line, or it has stopped answering: stopped\n"
     "or frozen), 3 when none runs, 4 when it cannot be told.\n"
     "Changes nothing",
     &CommandLine::showStatus},
    {"--test-page", "", "",
     "have the Telomira running in the data directory send the\n"
     "test page of F5 (a simulated call through the whole path)\n"
     "and print its result on one line: exit status 0 when every\n"
     "number dialled got it, 1 when not (or the line is not\n"
     "watched), 3 when none runs, 4 when it cannot be asked",
     &CommandLine::testPage},
    {"--check", "", "",
     "print the settings, numbers, reminders, the modem's device\n"
     "and what would be sent (the set-up lines, a dial line for\n"
     "a sample call) without starting the watch, also while one\n"
     "runs; reads only. Exit status 1 naming each problem on\n"
     "stderr: a missing or unusable device, no number selected,\n"
     "a data file that is missing, damaged or cannot be read",
     &CommandLine::checkSettings},
    {"--help", "-h", "", "show this text and exit", &CommandLine::showHelp},
    {"--version", "", "", "show the version and exit", &CommandLine::showVersion},
};

// Names must match in full, so "--stat" is not taken for --status. The pointer returned leads into
// the constant table and stays valid for the whole run.
const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : optionTable) {
        // Without the test for an empty short name, an empty name would match the first row that
        // has none.
        if (name == row.name || (!row.shortName.empty() && name == row.shortName)) return &row;
    }
    return nullptr;
}

bool takesValue(const OptionRow& row) { return std::holds_alternative<std::string CommandLine::*>(row.target); }

// A switch ignores the value it is handed. An option given twice keeps the later text, since the
// field is overwritten.
void setOption(CommandLine& line, const OptionRow& row, const std::string& value) {
    if (takesValue(row))
        line.*std::get<std::string CommandLine::*>(row.target) = value;
    else
        line.*std::get<bool CommandLine::*>(row.target) = true;
}

// FAST, in any case, is the only word the program takes.
bool isFast(std::string_view word) {
    constexpr std::string_view fast = "FAST";
    // Comparing the lengths first keeps the index inside both words, and refuses "FASTER", which
    // would otherwise match on its first four letters.
    if (word.size() != fast.size()) return false;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        // The cast matters: toupper is undefined for a negative char, which a byte above 127 can
        // be.
        if (std::toupper(static_cast<unsigned char>(word[i])) != fast[i]) return false;
    }
    return true;
}

// The words keep the case they were typed in: "FAST fast" is stored as exactly that.
void addWord(CommandLine& line, const std::string& word) {
    if (!line.words.empty()) line.words += ' ';
    line.words += word;
}

// A name the system log's readers can select by (journalctl -t NAME).
bool isSystemLogIdent(std::string_view name) {
    constexpr std::size_t longest = 48;
    if (name.empty() || name.size() > longest) return false;
    // Taking the character as unsigned keeps isalnum defined for bytes above 127.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '-' || c == '@';
    });
}

// A lone "-" fails the length test and so counts as a word; "--" passes, which is why
// readCommandLine deals with it before the table is searched.
bool looksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// The left column of the option list: "-h, --help" or "    --dir DIR".
std::string optionLabel(const OptionRow& row) {
    // Four blanks stand in for "-h, ", so the long names line up; this holds for short names of
    // two characters.
    std::string label = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
    label += row.name;
    if (takesValue(row)) label += " " + std::string(row.valueName);
    return label;
}

// Help starts at column 20, beside the label if at least one blank fits between them. "    --dir
// DIR" has 13 characters, which with the indent of 2 leaves 5 blanks. "    --callers FILE" has 18
// and reaches column 20 already, so its help begins on the next line.
void appendHelpRow(std::string& text, const std::string& label, std::string_view help) {
    constexpr std::size_t helpColumn = 20;
    std::string pad(helpColumn, ' ');
    text += "  " + label;
    text += label.size() + 2 < helpColumn ? std::string(helpColumn - 2 - label.size(), ' ') : "\n" + pad;
    for (char c : help) text += c == '\n' ? "\n" + pad : std::string(1, c);
    text += '\n';
}

}  // namespace

// The first problem ends the reading and no options are returned, even if earlier arguments were
// good. Options and words may be mixed in any order until "--".
CommandLineReading readCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--" even "--help" is treated as a word, and refused as one.
        if (optionsEnded || !looksLikeOption(argument)) {
            if (!isFast(argument)) return {std::nullopt, "unexpected word '" + argument + "' (only FAST is taken)"};
            addWord(line, argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Only a name with two dashes is split, at its first equals sign: "--on-event=a=b" stores
        // "a=b", while "-h=1" is looked up whole and is unknown. Without an equals sign, npos
        // makes the substr below take the entire argument.
        const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        const OptionRow* row = findOption(name);
        if (!row) return {std::nullopt, "unknown option '" + name + "'"};
        if (!takesValue(*row)) {
            if (equals != std::string::npos) return {std::nullopt, "option '" + name + "' takes no value"};
            setOption(line, *row, "");
        } else if (equals != std::string::npos) {
            // An empty value is accepted here: "--dir=" leaves the directory empty, which means
            // the current one.
            setOption(line, *row, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "--dir --check" names a
            // directory called --check. The increment keeps the loop from reading it a second
            // time.
            setOption(line, *row, arguments[++i]);
        } else {
            return {std::nullopt, "option '" + name + "' needs a value (" + std::string(row->valueName) + ")"};
        }
    }
    if (line.systemLogIdent != Options{}.systemLogIdent) {
        if (!isSystemLogIdent(line.systemLogIdent))
            return {std::nullopt, "option '--syslog-ident' takes letters, digits, '.', '_', '-' and '@' (at most 48)"};
        line.systemLog = true;
    }
    return {line, ""};
}

std::string usageText() {
    return "Usage: telomira [OPTION]... [FAST]\n"
           "Try 'telomira --help' for more information.\n";
}

// Rows of the table appear by themselves, but the usage lines and the closing paragraphs are fixed
// text, to be changed by hand when the options or exit statuses they mention change.
std::string helpText() {
    std::string text =
        "Usage: telomira [OPTION]... [FAST]\n"
        "       telomira --status | --test-page | --check [--dir DIR]\n"
        "\n"
        "Watches the telephone line through a Hayes-compatible modem and pages the\n"
        "selected numbers when somebody calls. Runs full-screen in a terminal of at\n"
        "least 80x25 with colours; F10 quits.\n"
        "\n";
    // FAST is no row of the table, as it is matched by isFast and not by findOption, so its help
    // line is added separately.
    appendHelpRow(text, "FAST", "skip the title screen (any case, anywhere on the line)");
    for (const OptionRow& row : optionTable) appendHelpRow(text, optionLabel(row), row.help);
    // The statuses after a signal follow from the signal numbers: 128 + 15 is 143 for SIGTERM, 128
    // + 1 is 129 for SIGHUP and 128 + 2 is 130 for SIGINT.
    text +=
        "\n"
        "The settings, numbers, reminders and call log files live in the current\n"
        "directory, or in the one given with --dir; one Telomira at a time runs\n"
        "in it. COM1 and COM2 are /dev/ttyS0 and /dev/ttyS1 unless the environment\n"
        "variables TELOMIRA_COM1 and TELOMIRA_COM2 name other devices.\n"
        "\n"
        "Quit with F10 (from a script: tmux send-keys -t SESSION F10). SIGTERM,\n"
        "SIGHUP and SIGINT end it too, but as a shutdown or a power cut: the next\n"
        "start sends the power-failure page when that message is on. SIGUSR1\n"
        "only has the callers file read again when it changed.\n"
        "\n"
        "Exit status: 0 after F10; 1 when the terminal cannot show 80x25 colour\n"
        "text, the --dir directory cannot be used, or after an error report;\n"
        "2 for a command line it does not understand; 3 when another Telomira\n"
        "runs in the data directory; 128 plus the signal number after a signal\n"
        "(143 SIGTERM, 129 SIGHUP or a closed terminal, 130 SIGINT).\n"
        "\n"
        "Under a service manager (NOTIFY_SOCKET) it says READY=1 once it watches\n"
        "the line, STATUS= with its state and WATCHDOG=1 from its wait (as often\n"
        "as WATCHDOG_USEC asks); a heartbeat in XDG_RUNTIME_DIR (else /dev/shm)\n"
        "lets --status tell a stopped or frozen program from a working one.\n";
    return text;
}

}  // namespace telomira
