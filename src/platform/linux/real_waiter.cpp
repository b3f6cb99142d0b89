#include "platform/linux/real_waiter.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <string>

#include "platform/platform_error.h"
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
    // A terminal that can take more of the picture it was sent gets it here
    // and the wait goes on: only input, a signal or the deadline end it.
    for (;;) {
        pollfd watched[4];
        nfds_t count = 0;
        watched[count++] = {signals_.wakeFd(), POLLIN, 0};
        const int terminalFd = keys == KeyWatch::watch ? terminal_.inputFd() : -1;
        const nfds_t terminalAt = count;
        if (terminalFd >= 0) watched[count++] = {terminalFd, POLLIN, 0};
        // A serial port that failed is not watched: its hang-up would wake
        // every wait at once. The program learns of the failure from its
        // next read.
        if (serial_.pollFd() >= 0) watched[count++] = {serial_.pollFd(), POLLIN, 0};
        const nfds_t outputAt = count;
        const bool output = terminal_.outputWaiting();
        if (output) watched[count++] = {terminal_.outputFd(), POLLOUT, 0};

        int ready = ::poll(watched, count, timeoutUntil(deadlineMs, clock_.monotonicMs()));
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
        if (!output || watched[outputAt].revents == 0) return;
        terminal_.writeWaiting();
        if (ready > 1 || signals_.stopSignal() != 0 || clock_.monotonicMs() >= deadlineMs) return;
    }
}

int RealWaiter::stopSignal() const { return signals_.stopSignal(); }

bool RealWaiter::takeRereadRequest() { return signals_.takeRereadRequest(); }

}  // namespace telomira
