#include "platform/linux/real_waiter.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/linux/real_processes.h"
#include "platform/linux/real_requests.h"
#include "platform/linux/real_serial.h"
#include "platform/linux/real_signals.h"
#include "platform/linux/real_terminal.h"

namespace telomira {
namespace {

constexpr short trouble = POLLHUP | POLLERR | POLLNVAL;

int timeoutUntil(std::int64_t deadlineMs, std::int64_t nowMs) {
    if (deadlineMs == noDeadline) return -1;
    return static_cast<int>(std::clamp<std::int64_t>(deadlineMs - nowMs, 0, INT_MAX));
}

}  // namespace

void RealWaiter::waitForInput(std::int64_t deadlineMs, KeyWatch keys) {
    // Only input, a signal, a command that ended or the deadline end
    // the wait; what is served here alone goes on waiting.
    for (;;) {
        std::vector<pollfd> watched;
        watched.push_back({signals_.wakeFd(), POLLIN, 0});
        const int terminalFd = keys == KeyWatch::watch ? terminal_.inputFd() : -1;
        const std::size_t terminalAt = watched.size();
        if (terminalFd >= 0) watched.push_back({terminalFd, POLLIN, 0});
        // A serial port that failed is not watched: its hang-up would wake
        // every wait at once. The program learns of the failure from its
        // next read.
        if (serial_.pollFd() >= 0) watched.push_back({serial_.pollFd(), POLLIN, 0});
        // A request (or a connection that comes with one) is input.
        for (int fd : requests_.pollFds()) watched.push_back({fd, POLLIN, 0});
        const std::size_t outputAt = watched.size();
        const bool output = terminal_.outputWaiting();
        if (output) watched.push_back({terminal_.outputFd(), POLLOUT, 0});
        const std::size_t commandsAt = watched.size();
        for (int fd : processes_.outputFds()) watched.push_back({fd, POLLIN, 0});
        int ready = ::poll(watched.data(), watched.size(), timeoutUntil(deadlineMs, clock_.monotonicMs()));
        if (ready < 0) {
            if (errno == EINTR) return;  // a signal: the flags tell what
            throw PlatformError(std::string("waiting for input failed: ") + std::strerror(errno), errno);
        }
        if ((watched[0].revents & POLLIN) != 0) signals_.drainWakeups();
        if (terminalFd >= 0 && (watched[terminalAt].revents & trouble) != 0) {
            // The terminal hung up (its window closed): the program ends as on SIGHUP.
            terminal_.markLost();
            signals_.requestStop(SIGHUP);
        }
        int served = 0;
        if (output && watched[outputAt].revents != 0) {
            terminal_.writeWaiting();
            ++served;
        }
        const auto commandOutput = std::count_if(watched.begin() + static_cast<std::ptrdiff_t>(commandsAt),
                                                 watched.end(), [](const pollfd& p) { return p.revents != 0; });
        if (commandOutput > 0) {
            processes_.takeOutput();
            served += static_cast<int>(commandOutput);
        }
        if (processes_.refresh()) return;
        if (ready > served || signals_.stopSignal() != 0 || clock_.monotonicMs() >= deadlineMs) return;
    }
}

int RealWaiter::stopSignal() const { return signals_.stopSignal(); }

bool RealWaiter::takeRereadRequest() { return signals_.takeRereadRequest(); }

}  // namespace telomira
