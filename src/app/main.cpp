// The telomira command: the command line is read first; --help, --version
// and a line that cannot be used answer without touching the terminal or
// any file. Otherwise the program enters its data directory, the words that
// are not options go to the program (which looks for FAST in them) and the
// program runs on the real platform. However the run ends, the terminal and
// the serial port are given back in their original state; an error is
// reported after that, on stderr.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/settings_check.h"
#include "app/run.h"
#include "app/station.h"
#include "app/status_report.h"
#include "core/program.h"
#include "core/run_status.h"
#include "core/state.h"
#include "core/test_page_desk.h"
#include "core/text_values.h"
#include "platform/linux/data_directory.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/real_files.h"
#include "platform/linux/real_heartbeat.h"
#include "platform/linux/real_platform.h"
#include "platform/linux/real_requests.h"
#include "platform/linux/real_serial.h"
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

// The status file as the program last wrote it; read again when it was
// caught being written.
std::optional<std::string> readStatusFile(telomira::StatusFacts& facts) {
    constexpr std::size_t longestStatusFile = 64 * 1024;
    constexpr int attempts = 5;
    std::optional<std::string> text;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        try {
            text = telomira::RealFiles().readFile(telomira::statusFileName, longestStatusFile);
        } catch (const telomira::PlatformError& error) {
            facts.statusFileProblem = "cannot read " + std::string(telomira::statusFileName) + ": " + error.reason();
            return std::nullopt;
        }
        if (!text || telomira::wholeStatusFile(*text)) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
}

telomira::HeartbeatLook lookAtHeartbeat(const std::string& path) {
    try {
        const telomira::HeartbeatReading reading = telomira::readHeartbeat(path);
        return {reading.ageMs, reading.periodMs, ""};
    } catch (const telomira::PlatformError& error) {
        return {0, 0, error.reason()};
    }
}

// --status: asks the directory's lock and reads the status file and the
// heartbeat, and touches nothing else (no terminal, no file written, no
// lock kept).
int reportStatus(const std::string& dataDirectory) {
    telomira::StatusReport report;
    try {
        if (!dataDirectory.empty()) telomira::enterDataDirectory(dataDirectory);
        telomira::StatusFacts facts;
        facts.directory = telomira::currentDirectory();
        const telomira::LockLook lock = telomira::lookAtDirectoryLock(".");
        facts.running = lock.held;
        facts.lockProblem = lock.problem;
        facts.statusFile = readStatusFile(facts);
        facts.heartbeat = lookAtHeartbeat;
        report = telomira::statusReport(facts);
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

// --test-page: asks the program running in the directory for the test
// page of F5 and prints its result. A program that does not take the
// request within firstAnswerMs, or says nothing more for quietMs (its
// cycle waits at most a retry interval between attempts), is not waited
// for any longer.
int askForTestPage(const std::string& dataDirectory) {
    constexpr std::int64_t firstAnswerMs = 10'000, quietMs = 30 * 60'000;
    std::string result;
    try {
        if (!dataDirectory.empty()) telomira::enterDataDirectory(dataDirectory);
        const telomira::LockLook lock = telomira::lookAtDirectoryLock(".");
        if (!lock.problem.empty()) throw telomira::PlatformError(lock.problem);
        if (!lock.held) {
            reportError("no Telomira runs in " + telomira::currentDirectory());
            return telomira::statusNotRunning;
        }
        const bool ended =
            telomira::askProgram(telomira::testPageRequest, firstAnswerMs, quietMs, [&](const std::string& line) {
                if (line.starts_with("sent: ") || line.starts_with("failed: ")) result = line;
            });
        if (result.empty())
            result = ended ? "failed: the program ended before the result" : "failed: the program does not answer";
    } catch (const std::exception& error) {
        reportError("cannot ask for a test page: " + std::string(error.what()));
        return telomira::statusUnknown;
    }
    std::printf("test page %s\n", telomira::printableText(result).c_str());
    if (std::fflush(stdout) != 0) return failureStatus;
    return result.starts_with("sent: ") ? 0 : failureStatus;
}

// --check: the settings and what would be sent, read through files that
// refuse every write; the problems on stderr.
int checkSettings(const telomira::CommandLine& line) {
    telomira::SettingsCheck check;
    try {
        if (!line.dataDirectory.empty()) telomira::enterDataDirectory(line.dataDirectory);
        telomira::RealPlatform real(line.words);
        telomira::ReadOnlyFiles files(real.platform().files);
        telomira::Platform platform = real.platform();
        telomira::Platform readOnly{.display = platform.display,
                                    .keys = platform.keys,
                                    .serial = platform.serial,
                                    .clock = platform.clock,
                                    .files = files,
                                    .waiter = platform.waiter,
                                    .processes = platform.processes,
                                    .eventsFile = platform.eventsFile,
                                    .systemLog = platform.systemLog,
                                    .serviceManager = platform.serviceManager,
                                    .heartbeat = platform.heartbeat,
                                    .requests = platform.requests,
                                    .commandLine = platform.commandLine,
                                    .directory = platform.directory,
                                    .processId = platform.processId};
        telomira::Station station(readOnly);
        station.program.options = static_cast<const telomira::Options&>(line);
        const telomira::LockLook lock = telomira::lookAtDirectoryLock(".");
        check = telomira::checkSettings(station.line, [](int port) {
            const std::string path = telomira::serialDevicePath(port);
            return telomira::DeviceLook{path, telomira::serialDeviceProblem(path)};
        });
        check.text = "directory: " + telomira::printableText(telomira::currentDirectory()) +
                     "\nrunning: " + (lock.held ? "yes" : "no") + "\n" + check.text;
    } catch (const std::exception& error) {
        reportError(error.what());
        return failureStatus;
    }
    const int written = printAnswer(check.text);
    for (const std::string& problem : check.problems) reportError(problem);
    return written == 0 && check.problems.empty() ? 0 : failureStatus;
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
    if (line.testPage) return askForTestPage(line.dataDirectory);
    if (line.checkSettings) return checkSettings(line);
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
