// The telomira command: --help and --version answer without touching the
// terminal or any file; otherwise the words of the command line go to the
// program (which looks for FAST in them) and the program runs on the real
// platform. However the run ends, the terminal and the serial port are given
// back in their original state; an error is reported after that, on stderr.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "core/options.h"
#include "core/program.h"
#include "core/state.h"
#include "platform/platform_error.h"
#include "platform/linux/real_platform.h"

namespace {

constexpr int failureStatus = 2;
constexpr int directoryInUseStatus = 3;

void printHelp() {
    std::puts(
        "Usage: telomira [OPTION]... [FAST]\n"
        "\n"
        "Watches the telephone line through a Hayes-compatible modem and pages the\n"
        "selected numbers when somebody calls. Runs full-screen in a terminal of at\n"
        "least 80x25 with colours; F10 quits.\n"
        "\n"
        "  FAST        skip the title screen (any case, anywhere on the line)\n"
        "  --events FILE\n"
        "              append one JSON object per event (a call, a page sent or\n"
        "              failed, a pick-up call, a reminder, the modem off line and\n"
        "              back, start and end) to FILE, one line each\n"
        "  --on-event CMD\n"
        "              run CMD through /bin/sh -c for each event, detached, with the\n"
        "              event in TELOMIRA_EVENT, TELOMIRA_TIME, TELOMIRA_CALL,\n"
        "              TELOMIRA_RINGS, TELOMIRA_CALLER, TELOMIRA_NAME,\n"
        "              TELOMIRA_DIALLED and TELOMIRA_RESULT; its output goes to\n"
        "              TL_HOOK.LOG next to the call log; ended after 60 seconds\n"
        "  --page-caller-id\n"
        "              put the caller's number into the page, after the call number\n"
        "  --help      show this text and exit\n"
        "  --version   show the version and exit\n"
        "\n"
        "The settings, numbers, reminders and call log files live in the current\n"
        "directory; one Telomira at a time runs in it. COM1 and COM2 are /dev/ttyS0\n"
        "and /dev/ttyS1 unless the environment variables TELOMIRA_COM1 and\n"
        "TELOMIRA_COM2 name other devices.\n"
        "\n"
        "Quit with F10 (from a script: tmux send-keys -t SESSION F10). SIGTERM,\n"
        "SIGHUP and SIGINT end it too, but as a shutdown or a power cut: the next\n"
        "start sends the power-failure page when that message is on.\n"
        "\n"
        "Exit status: 0 after F10; 1 when the terminal cannot show 80x25 colour\n"
        "text; 2 after an error report; 3 when another Telomira runs in this\n"
        "directory; 128 plus the signal number after a signal (143 SIGTERM,\n"
        "129 SIGHUP or a closed terminal, 130 SIGINT).");
}

std::string joinWords(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

// The options of the events and the caller's number; the other words go to
// the program. Returns what is wrong with the line, or "".
std::string readOptions(int argc, char** argv, telomira::Options& options, std::vector<std::string>& words) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        std::string* value = name == "--events" ? &options.eventsFile
                             : name == "--on-event" ? &options.eventCommand
                                                    : nullptr;
        if (word == "--page-caller-id") {
            options.pageCallerId = true;
        } else if (!value) {
            words.push_back(word);
        } else if (equals != std::string::npos) {
            *value = word.substr(equals + 1);
        } else if (i + 1 < argc) {
            *value = argv[++i];
        } else {
            return "option '" + name + "' needs a value";
        }
    }
    return {};
}

// Runs the program; the platform still exists in every path out of here, so
// the terminal is restored before an error is printed.
int runOnTerminal(telomira::RealPlatform& real, const telomira::Options& options) {
    telomira::Platform& platform = real.platform();
    telomira::Program program(platform);
    program.options = options;
    std::optional<telomira::ExitProgram> end;
    std::string failure;
    int failedWith = failureStatus;
    try {
        end = telomira::runProgram(program);
    } catch (const telomira::DirectoryInUse& error) {
        failure = error.what();
        failedWith = directoryInUseStatus;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "stopped by an unexpected error";
    }
    if (end && end->keepScreen) {
        // The exit window was drawn after the last wait: show it and keep it.
        platform.display.present(program.screen);
        platform.display.finish(true);
    } else {
        platform.display.finish(false);
    }
    platform.serial.close();
    if (end) return end->status;
    std::fprintf(stderr, "telomira: %s\n", failure.c_str());
    return failedWith;
}

}  // namespace

int main(int argc, char** argv) {
    telomira::Options options;
    std::vector<std::string> words;
    if (const std::string problem = readOptions(argc, argv, options, words); !problem.empty()) {
        std::fprintf(stderr, "telomira: %s\nTry 'telomira --help' for more information.\n", problem.c_str());
        return failureStatus;
    }
    for (const std::string& word : words) {
        if (word == "--help" || word == "-h") {
            printHelp();
            return 0;
        }
        if (word == "--version") {
            std::printf("telomira %s\n", telomira::State{}.versionText.c_str());
            return 0;
        }
    }
    try {
        telomira::RealPlatform real(joinWords(words));
        return runOnTerminal(real, options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "telomira: %s\n", error.what());
        return failureStatus;
    }
}
