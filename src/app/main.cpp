// The telomira command: the command line is read first; --help, --version
// and a line that cannot be used answer without touching the terminal or
// any file. Otherwise the program enters its data directory, the words that
// are not options go to the program (which looks for FAST in them) and the
// program runs on the real platform. However the run ends, the terminal and
// the serial port are given back in their original state; an error is
// reported after that, on stderr.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "app/station.h"
#include "app/status_report.h"
#include "core/program.h"
#include "core/run_status.h"
#include "core/state.h"
#include "core/text_values.h"
#include "platform/linux/data_directory.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/real_files.h"
#include "platform/linux/real_platform.h"
#include "platform/linux/real_system_log.h"
#include "platform/platform_error.h"

namespace {

constexpr int failureStatus = 1;
constexpr int usageStatus = 2;
constexpr int directoryInUseStatus = 3;

// One line on stderr, which is most often a terminal: printable, whatever
// a name or a file in it holds.
void reportError(const std::string& text) {
    std::fprintf(stderr, "telomira: %s\n", telomira::printableText(text).c_str());
}

// The answer to --help or --version on stdout; an output that cannot be
// written (a full disk, a closed pipe) is an error.
int printAnswer(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "telomira: cannot write the output: %s\n", std::strerror(errno));
    return failureStatus;
}

// A start refused before the run (the directory cannot be used, another
// Telomira runs in it) has no events; with --syslog it is still a line of
// the system log, so that a service that cannot start says why.
void logRefusedStart(const telomira::CommandLine& line, const std::string& why) {
    if (!line.systemLog) return;
    try {
        telomira::RealSystemLog().write(telomira::LogLevel::error, "not started: " + why);
    } catch (const std::exception&) {
        // Standard error has it all the same.
    }
}

// Runs the program; the platform still exists in every path out of here, so
// the terminal is restored before an error is printed.
int runOnTerminal(telomira::RealPlatform& real, const telomira::CommandLine& line) {
    telomira::Platform& platform = real.platform();
    telomira::Station station(platform);
    telomira::Program& program = station.program;
    program.options = static_cast<const telomira::Options&>(line);
    std::optional<telomira::ExitProgram> end;
    std::string failure;
    int failedWith = failureStatus;
    try {
        end = telomira::runProgram(station);
    } catch (const telomira::DirectoryInUse& error) {
        failure = error.what();
        failedWith = directoryInUseStatus;
        logRefusedStart(line, failure);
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
    station.line.modem.closeModemChannel();
    if (end && !end->reason.empty()) reportError(end->reason);
    if (end) return end->status;
    reportError(failure);
    return failedWith;
}

// --status: asks the directory's lock and reads the status file, and
// touches nothing else (no terminal, no file written, no lock kept).
int reportStatus(const std::string& dataDirectory) {
    telomira::StatusReport report;
    try {
        if (!dataDirectory.empty()) telomira::enterDataDirectory(dataDirectory);
        const bool running = telomira::directoryLockedByAnother(".");
        constexpr std::size_t longestStatusFile = 64 * 1024;
        std::optional<std::string> statusFile;
        try {
            statusFile = telomira::RealFiles().readFile(telomira::statusFileName, longestStatusFile);
        } catch (const telomira::PlatformError&) {
            // Unreadable is reported like missing: the lock still tells.
        }
        report = telomira::statusReport(telomira::currentDirectory(), running, statusFile);
    } catch (const std::exception& error) {
        reportError(error.what());
        return telomira::statusUnknown;
    }
    if (std::fputs(report.text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "telomira: cannot write the status\n");
        return telomira::statusUnknown;
    }
    return report.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    const telomira::CommandLineReading reading =
        telomira::readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!reading.options) {
        reportError(reading.problem);
        std::fputs(telomira::usageText().c_str(), stderr);
        return usageStatus;
    }
    const telomira::CommandLine& line = *reading.options;
    if (line.showHelp) return printAnswer(telomira::helpText());
    if (line.showVersion) {
        // A named State: of a temporary one, gcc 12 at -O3 takes the strings
        // destroyed at the end for uninitialised.
        const telomira::State defaults;
        return printAnswer("telomira " + defaults.versionText + "\n");
    }
    if (line.showStatus) return reportStatus(line.dataDirectory);
    try {
        if (!line.dataDirectory.empty()) telomira::enterDataDirectory(line.dataDirectory);
        telomira::RealPlatform real(line.words);
        return runOnTerminal(real, line);
    } catch (const std::exception& error) {
        logRefusedStart(line, error.what());
        reportError(error.what());
        return failureStatus;
    }
}
