#include "platform/linux/command_supervisor.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>

#include "platform/platform_error.h"

namespace telomira {
namespace {

constexpr const char* shellPath = "/bin/sh";
// While forced, the processes below are looked for again this often: one
// may have forked between the look and the signal.
constexpr long forcedRoundNs = 20'000'000;

// Every process of the system with its parent, from /proc.
std::vector<std::pair<pid_t, pid_t>> processesAndParents() {
    std::vector<std::pair<pid_t, pid_t>> table;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return table;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "PID (NAME) STATE PARENT ...": the name may hold blanks and ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size()) continue;
        const long parent = std::strtol(line.c_str() + close + 4, nullptr, 10);
        table.emplace_back(static_cast<pid_t>(pid), static_cast<pid_t>(parent));
    }
    ::closedir(proc);
    return table;
}

// The shell's end as the supervisor's own: the same exit status, or the
// same signal, without a core file of the supervisor.
[[noreturn]] void endAsTheShellDid(int status) {
    if (!WIFSIGNALED(status)) ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    const int signal = WTERMSIG(status);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(signal, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    ::kill(::getpid(), signal);
    ::sigprocmask(SIG_UNBLOCK, &just, nullptr);
    ::_exit(128 + signal);
}

// Standard input from /dev/null, output and errors into the pipe, and none
// of the program's descriptors (its terminal, the serial port, its locks).
void takeDescriptors(int outputFd) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::dup2(outputFd, STDOUT_FILENO);
    ::dup2(outputFd, STDERR_FILENO);
    if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
}

// The shell in a session of its own, with every signal at its default and
// none blocked.
pid_t startShell(char* const shellArguments[], char* const environment[]) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    pid_t shell = 0;
    const int error = ::posix_spawn(&shell, shellPath, nullptr, &attributes, shellArguments, environment);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? shell : -1;
}

// The supervisor's whole life; every signal is blocked from the fork on and
// taken only by sigwaitinfo.
[[noreturn]] void supervise(char* const shellArguments[], char* const environment[], int outputFd, pid_t program) {
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
    ::setsid();
    ::prctl(PR_SET_NAME, "telomira-hook");
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::prctl(PR_SET_PDEATHSIG, forceEndSignal);
    // The program ended before the death signal was set: nothing to start.
    if (::getppid() != program) ::_exit(1);
    takeDescriptors(outputFd);
    const pid_t shell = startShell(shellArguments, environment);
    if (shell < 0) ::_exit(127);  // as the shell says of a command it cannot run

    sigset_t wanted;
    sigemptyset(&wanted);
    for (int signal : {SIGCHLD, askToEndSignal, forceEndSignal}) sigaddset(&wanted, signal);
    int shellStatus = 0;
    bool forced = false;
    for (;;) {
        for (;;) {
            int status = 0;
            const pid_t ended = ::waitpid(-1, &status, WNOHANG);
            if (ended == shell) shellStatus = status;
            if (ended > 0 || (ended < 0 && errno == EINTR)) continue;
            if (ended < 0 && errno == ECHILD) endAsTheShellDid(shellStatus);
            break;
        }
        if (forced) signalDescendants(::getpid(), SIGKILL);
        const timespec round{0, forcedRoundNs};
        const int signal = forced ? ::sigtimedwait(&wanted, nullptr, &round) : ::sigwaitinfo(&wanted, nullptr);
        if (signal == askToEndSignal) signalDescendants(::getpid(), SIGTERM);
        if (signal == forceEndSignal) forced = true;
    }
}

}  // namespace

pid_t startSupervised(char* const shellArguments[], char* const environment[], int outputFd) {
    // The supervisor starts with every signal blocked: none of the
    // program's handlers may run in it.
    sigset_t all, previous;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &previous);
    const pid_t program = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) supervise(shellArguments, environment, outputFd, program);
    const int error = errno;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) throw PlatformError(std::string("cannot start the event command: ") + std::strerror(error), error);
    return pid;
}

void signalDescendants(pid_t root, int signal, const std::vector<pid_t>& spared) {
    // By parent, so that a process's children are one range.
    auto table = processesAndParents();
    for (auto& entry : table) std::swap(entry.first, entry.second);
    std::sort(table.begin(), table.end());
    std::vector<pid_t> below{root};
    for (std::size_t next = 0; next < below.size(); ++next) {
        const auto first = std::lower_bound(table.begin(), table.end(), std::pair<pid_t, pid_t>{below[next], 0});
        for (auto child = first; child != table.end() && child->first == below[next]; ++child)
            if (std::find(spared.begin(), spared.end(), child->second) == spared.end()) below.push_back(child->second);
    }
    for (std::size_t i = 1; i < below.size(); ++i) ::kill(below[i], signal);
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& [pid, itsParent] : processesAndParents())
        if (itsParent == parent) children.push_back(pid);
    return children;
}

}  // namespace telomira
