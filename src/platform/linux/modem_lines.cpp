/*
 * Asks the tty driver by ioctl and keeps no state between calls.
 */
#include "platform/linux/modem_lines.h"

#include <sys/ioctl.h>

namespace telomira {

std::optional<bool> carrierOn(int fd) {
    int lines = 0;
    if (fd < 0 || ::ioctl(fd, TIOCMGET, &lines) != 0) return std::nullopt;
    return (lines & TIOCM_CAR) != 0;
}

bool setDtr(int fd, bool on) {
    int line = TIOCM_DTR;
    // Sets or clears this bit alone, so RTS stays as it is.
    return fd >= 0 && ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

}  // namespace telomira
