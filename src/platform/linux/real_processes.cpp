#include "platform/linux/real_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/linux/real_paths.h"
#include "platform/platform_error.h"

extern char** environ;

namespace telomira {
namespace {

[[noreturn]] void fail(const std::string& outputFile, int errorNumber) {
    throw PlatformError("cannot start the event command (output to " + outputFile + "): " + std::strerror(errorNumber),
                        errorNumber);
}

// The program's environment with the request's variables in place of any
// inherited ones of the same names.
std::vector<std::string> environmentFor(const CommandRequest& request) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const auto replaced = std::any_of(request.environment.begin(), request.environment.end(), [&](const auto& v) {
            return text.size() > v.first.size() && text.starts_with(v.first) && text[v.first.size()] == '=';
        });
        if (!replaced) entries.emplace_back(text);
    }
    for (const auto& [name, value] : request.environment) entries.push_back(name + "=" + value);
    return entries;
}

// Owns the spawn attributes and file actions for one start.
struct SpawnSetup {
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};

    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void prepare(SpawnSetup& setup, int outputFd) {
    // A new session: no terminal, and a process group that stop() can end
    // as a whole, children of the shell included.
    short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    posix_spawnattr_setflags(&setup.attributes, flags);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    // Ignored signals stay ignored across exec; these are the program's.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);

    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
}

// The output files are named like the call log beside them.
std::string systemName(const std::string& name) { return resolveFileName(cp437TextToUtf8(name)); }

bool groupGone(pid_t group) { return ::kill(-group, 0) != 0 && errno == ESRCH; }

}  // namespace

RealProcesses::~RealProcesses() {
    constexpr int endGraceMs = 5000, termGraceMs = 1000;
    awaitGroups(endGraceMs);
    signalAll(SIGTERM);
    awaitGroups(termGraceMs);
    signalAll(SIGKILL);
    awaitGroups(termGraceMs);
}

long RealProcesses::start(const CommandRequest& request) {
    auto output = std::make_unique<CommandOutput>(systemName(request.outputFile),
                                                  systemName(request.previousOutputFile), request.outputLimitBytes);
    SpawnSetup setup;
    prepare(setup, output->writeEnd());
    std::vector<std::string> environment = environmentFor(request);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shell = "/bin/sh", option = "-c", command = request.command;
    char* argv[] = {shell.data(), option.data(), command.data(), nullptr};

    pid_t pid = 0;
    // glibc reports a failed exec here.
    const int error = ::posix_spawn(&pid, shell.c_str(), &setup.actions, &setup.attributes, argv, envp.data());
    if (error != 0) fail(request.outputFile, error);
    output->closeWriteEnd();
    running_.push_back({pid, false, false, CommandEnd{pid}, std::move(output)});
    return pid;
}

RealProcesses::RealProcesses() {
    // The processes a command leaves behind come to the program when their
    // parent ends, so their end wakes it (SIGCHLD) and it collects them
    // itself, whatever the system's first process does about them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool RealProcesses::refresh() {
    // Every child is collected: a shell with its status, and those that
    // came to the program, in a command's group or not, so none stays a
    // zombie (which would count as a process of its group).
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        auto shell = std::find_if(running_.begin(), running_.end(), [&](const Command& c) { return c.group == done; });
        if (shell == running_.end()) continue;
        shell->shellEnded = true;
        if (WIFSIGNALED(status)) shell->end.signal = WTERMSIG(status);
        if (WIFEXITED(status)) shell->end.exitStatus = WEXITSTATUS(status);
    }
    bool ended = false;
    for (Command& c : running_) {
        if (c.shellEnded && !c.groupEnded && groupGone(c.group)) c.groupEnded = true;
        ended |= c.groupEnded;
    }
    return ended;
}

std::vector<CommandEnd> RealProcesses::takeEnded() {
    refresh();
    std::vector<CommandEnd> ended;
    for (auto it = running_.begin(); it != running_.end();) {
        if (!it->groupEnded) {
            ++it;
            continue;
        }
        it->output->finish();
        ended.push_back(it->end);
        it = running_.erase(it);
    }
    return ended;
}

void RealProcesses::stop(long id, bool force) {
    // The group outlives its leader while the shell's children run.
    ::kill(-static_cast<pid_t>(id), force ? SIGKILL : SIGTERM);
}

std::vector<int> RealProcesses::outputFds() const {
    std::vector<int> fds;
    for (const Command& c : running_)
        if (c.output->readEnd() >= 0) fds.push_back(c.output->readEnd());
    return fds;
}

void RealProcesses::takeOutput() {
    for (Command& c : running_) c.output->take();
}

bool RealProcesses::groupsOutliveShells() const {
    return std::any_of(running_.begin(), running_.end(), [](const Command& c) { return c.shellEnded && !c.groupEnded; });
}

void RealProcesses::awaitGroups(int timeoutMs) {
    constexpr int stepMs = 50;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        takeEnded();
        if (running_.empty() || std::chrono::steady_clock::now() >= end) return;
        std::vector<pollfd> watched;
        for (int fd : outputFds()) watched.push_back({fd, POLLIN, 0});
        ::poll(watched.data(), watched.size(), stepMs);
        takeOutput();
    }
}

void RealProcesses::signalAll(int signal) {
    for (const Command& c : running_) ::kill(-c.group, signal);
}

}  // namespace telomira
