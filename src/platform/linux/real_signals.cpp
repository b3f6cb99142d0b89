#include "platform/linux/real_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/platform_error.h"

namespace telomira {
namespace {

// A signal handler can reach nothing but globals; these are the only ones
// and they belong to the one RealSignals that exists.
volatile std::sig_atomic_t stopSignalNumber = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t rereadFlag = 0;
volatile std::sig_atomic_t wakeWriteFd = -1;
bool installed = false;

constexpr std::array<int, 6> handledSignals{SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGUSR1, SIGCHLD};
std::array<struct sigaction, handledSignals.size()> previousActions{};
constexpr std::array<int, 2> ignoredSignals{SIGPIPE, SIGXFSZ};
std::array<struct sigaction, ignoredSignals.size()> previousIgnoredActions{};

extern "C" void onSignal(int signal) {
    int savedErrno = errno;
    if (signal == SIGWINCH)
        resizeFlag = 1;
    else if (signal == SIGUSR1)
        rereadFlag = 1;
    else if (signal != SIGCHLD)  // an event command ended: only the wake-up
        stopSignalNumber = signal;
    if (wakeWriteFd >= 0) {
        char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost.
        [[maybe_unused]] ssize_t n = ::write(wakeWriteFd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

RealSignals::RealSignals() {
    if (installed) throw PlatformError("the signal handlers are already installed", EBUSY);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw PlatformError(std::string("cannot create the wake-up pipe: ") + std::strerror(errno), errno);
    readFd_ = fds[0];
    writeFd_ = fds[1];
    stopSignalNumber = 0;
    resizeFlag = 0;
    rereadFlag = 0;
    wakeWriteFd = writeFd_;

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        // No SA_RESTART: a blocked poll() returns at once. An ended event
        // command or a request to reread the callers file wakes it through
        // the pipe all the same, and the calls they interrupt elsewhere are
        // resumed.
        const int signal = handledSignals[i];
        action.sa_flags = signal == SIGCHLD ? SA_RESTART | SA_NOCLDSTOP : signal == SIGUSR1 ? SA_RESTART : 0;
        ::sigaction(signal, &action, &previousActions[i]);
    }
    // A write beyond the file-size limit (ulimit -f) then fails with EFBIG
    // like one on a full disk, and one to a pipe without a reader with
    // EPIPE, instead of killing the program with the terminal left raw.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < ignoredSignals.size(); ++i)
        ::sigaction(ignoredSignals[i], &ignore, &previousIgnoredActions[i]);
    installed = true;
}

RealSignals::~RealSignals() {
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    for (std::size_t i = 0; i < ignoredSignals.size(); ++i)
        ::sigaction(ignoredSignals[i], &previousIgnoredActions[i], nullptr);
    wakeWriteFd = -1;
    ::close(readFd_);
    ::close(writeFd_);
    installed = false;
}

void RealSignals::drainWakeups() {
    char buffer[64];
    while (::read(readFd_, buffer, sizeof buffer) > 0) {}
}

int RealSignals::stopSignal() const { return stopSignalNumber; }

void RealSignals::requestStop(int signal) { stopSignalNumber = signal; }

bool RealSignals::takeRereadRequest() {
    if (rereadFlag == 0) return false;
    rereadFlag = 0;
    return true;
}

bool RealSignals::takeResize() {
    if (resizeFlag == 0) return false;
    resizeFlag = 0;
    return true;
}

}  // namespace telomira
