#include "platform/linux/real_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/linux/command_supervisor.h"
#include "platform/linux/real_paths.h"
#include "platform/platform_error.h"

extern char** environ;

namespace telomira {
namespace {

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

// The output files are named like the call log beside them.
std::string systemName(const std::string& name) { return resolveFileName(cp437TextToUtf8(name)); }

}  // namespace

RealProcesses::~RealProcesses() {
    constexpr int endGraceMs = 5000, termGraceMs = 1000;
    awaitCommands(endGraceMs);
    signalAll(askToEndSignal);
    awaitCommands(termGraceMs);
    signalAll(forceEndSignal);
    awaitCommands(termGraceMs);
    endStrays();
}

long RealProcesses::start(const CommandRequest& request) {
    auto output = std::make_unique<CommandOutput>(systemName(request.outputFile),
                                                  systemName(request.previousOutputFile), request.outputLimitBytes);
    std::vector<std::string> environment = environmentFor(request);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shell = "/bin/sh", option = "-c", command = request.command;
    char* argv[] = {shell.data(), option.data(), command.data(), nullptr};

    const pid_t supervisor = startSupervised(argv, envp.data(), output->writeEnd());
    output->closeWriteEnd();
    running_.push_back({supervisor, false, CommandEnd{supervisor}, std::move(output)});
    return supervisor;
}

RealProcesses::RealProcesses() : startedWith_(childrenOf(::getpid())) {
    // A process a command's supervisor leaves behind (one the command
    // killed) comes to the program, which collects it and ends it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool RealProcesses::refresh() {
    // Every child is collected: a supervisor with the end of its command,
    // any other (a process whose supervisor was killed) so that none stays
    // a zombie.
    bool strays = false;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        auto found =
            std::find_if(running_.begin(), running_.end(), [&](const Command& c) { return c.supervisor == done; });
        if (found == running_.end()) {
            strays |= std::erase(startedWith_, done) == 0;
            continue;
        }
        found->ended = true;
        if (WIFSIGNALED(status)) found->end.signal = WTERMSIG(status);
        if (WIFEXITED(status)) found->end.exitStatus = WEXITSTATUS(status);
        // Killed outright, a supervisor hands what it watched to the program.
        strays |= WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    if (strays) endStrays();
    return std::any_of(running_.begin(), running_.end(), [](const Command& c) { return c.ended; });
}

void RealProcesses::endStrays() {
    std::vector<pid_t> spared = startedWith_;
    for (const Command& c : running_)
        if (!c.ended) spared.push_back(c.supervisor);
    signalDescendants(::getpid(), SIGKILL, spared);
}

std::vector<CommandEnd> RealProcesses::takeEnded() {
    refresh();
    std::vector<CommandEnd> ended;
    for (auto it = running_.begin(); it != running_.end();) {
        if (!it->ended) {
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
    // The supervisor passes it on to every process below it.
    const bool running =
        std::any_of(running_.begin(), running_.end(), [&](const Command& c) { return c.supervisor == id && !c.ended; });
    if (running) ::kill(static_cast<pid_t>(id), force ? forceEndSignal : askToEndSignal);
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

void RealProcesses::awaitCommands(int timeoutMs) {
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
    for (const Command& c : running_)
        if (!c.ended) ::kill(c.supervisor, signal);
}

}  // namespace telomira
