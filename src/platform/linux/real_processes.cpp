#include "platform/linux/real_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

void prepare(SpawnSetup& setup, const std::string& outputFile) {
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
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK, 0644);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace

long RealProcesses::start(const CommandRequest& request) {
    SpawnSetup setup;
    // The output file is named like the call log beside it.
    const std::string outputPath = resolveFileName(cp437TextToUtf8(request.outputFile));
    prepare(setup, outputPath);
    std::vector<std::string> environment = environmentFor(request);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shell = "/bin/sh", option = "-c", command = request.command;
    char* argv[] = {shell.data(), option.data(), command.data(), nullptr};

    pid_t pid = 0;
    // glibc reports a failed open of the output file or a failed exec here.
    const int error = ::posix_spawn(&pid, shell.c_str(), &setup.actions, &setup.attributes, argv, envp.data());
    if (error != 0) fail(outputPath, error);
    running_.push_back(pid);
    return pid;
}

std::vector<CommandEnd> RealProcesses::takeEnded() {
    std::vector<CommandEnd> ended;
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        const pid_t done = ::waitpid(*it, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++it;
            continue;
        }
        CommandEnd end{*it};
        if (done > 0 && WIFSIGNALED(status)) end.signal = WTERMSIG(status);
        if (done > 0 && WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
        ended.push_back(end);
        it = running_.erase(it);
    }
    return ended;
}

void RealProcesses::stop(long id, bool force) {
    // The group outlives its leader while the shell's children run.
    ::kill(-static_cast<pid_t>(id), force ? SIGKILL : SIGTERM);
}

}  // namespace telomira
