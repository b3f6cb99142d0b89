#include "platform/linux/real_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform_error.h"

namespace telomira {
namespace {

// How long a send may wait for a device that does not take its bytes.
constexpr std::int64_t writeTimeoutMs = 3000;

// The termios code of each rate of supportedBauds, in the same order.
constexpr std::array<speed_t, supportedBauds.size()> speedCodes{B110,  B300,   B600,   B1200,  B2400,   B4800,
                                                                B9600, B19200, B38400, B57600, B115200, B230400};

speed_t speedCodeOf(long baud) {
    for (std::size_t i = 0; i < supportedBauds.size(); ++i)
        if (supportedBauds[i] == baud) return speedCodes[i];
    return B0;
}

tcflag_t dataBitsFlag(int dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

}  // namespace

std::string serialOpenReason(int errorNumber) {
    if (errorNumber == EACCES) return std::string(std::strerror(errorNumber)) + " (is the user in the dialout group?)";
    if (errorNumber == EBUSY) return "locked by another program";
    return std::strerror(errorNumber);
}

std::string serialDeviceProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISCHR(info.st_mode)) return "not a terminal device";
    if (::access(path.c_str(), R_OK | W_OK) != 0) return serialOpenReason(errno);
    return {};
}

std::string serialDevicePath(int port) {
    std::string variable = "TELOMIRA_COM" + std::to_string(port);
    const char* chosen = std::getenv(variable.c_str());
    if (chosen != nullptr && *chosen != '\0') return chosen;
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::string RealSerialDevice::failureText(const std::string& what, int errorNumber) const {
    std::string text = "serial device " + path_ + " " + what;
    if (errorNumber != 0) text += std::string(": ") + std::strerror(errorNumber);
    return text;
}

void RealSerialDevice::refuse(const std::string& reason, int errorNumber) {
    awaiting_ = first_.has_value();
    const std::string device = first_ ? awaitedDeviceText(*first_, firstLost_, path_) : "serial device " + path_;
    throw PlatformError(device + ": " + reason, errorNumber);
}

// What the path leads to now, when that is the device opened on it before
// (or nothing was opened on it yet); looked at without opening anything.
DeviceIdentity RealSerialDevice::checkedIdentity() {
    std::optional<DeviceIdentity> now = identifyDevice(path_, sysfsRoot_);
    if (!now) {
        const int error = errno;
        refuse(serialOpenReason(error), error);
    }
    if (first_) {
        if (std::optional<std::string> why = whyOtherDevice(*first_, firstLost_, *now)) refuse(*why, ENODEV);
    }
    return *now;
}

void RealSerialDevice::open(const std::string& deviceString) {
    if (isOpen()) throw PlatformError("the serial port is already open", EBUSY);
    awaiting_ = false;
    SerialConfig config = parseDeviceString(deviceString);
    path_ = serialDevicePath(config.port);
    if (path_ != firstPath_) {
        // Another device was configured: it is the modem from now on.
        first_.reset();
        firstLost_ = false;
        firstPath_ = path_;
    }
    const DeviceIdentity now = checkedIdentity();
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        refuse(serialOpenReason(error), error);
    }
    fd_ = fd;
    lost_ = false;
    try {
        // The node opened is the one looked at, not one put in its place since.
        struct stat opened {};
        if (::fstat(fd_, &opened) != 0 || opened.st_rdev != now.node) refuse("another device is there", ENODEV);
        claim();
        configure(config);
    } catch (...) {
        close();
        throw;
    }
    first_ = now;
    firstLost_ = false;
}

// Makes the port ours alone and remembers how it was set.
void RealSerialDevice::claim() {
    if (::tcgetattr(fd_, &original_) != 0) {
        const int error = errno;
        refuse("not a serial port", error);
    }
    saved_ = true;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        refuse(error == EWOULDBLOCK ? serialOpenReason(EBUSY) : "cannot be locked: " + serialOpenReason(error),
               error == EWOULDBLOCK ? EBUSY : error);
    }
    // A pseudo-terminal has no modem-control lines (ENOTTY): nothing to raise.
    int lines = 0;
    hasModemLines_ = ::ioctl(fd_, TIOCMGET, &lines) == 0;
    // Exclusive mode keeps programs that do not lock (a cat, a getty) off a
    // serial line, and ends at its last close, however the program ended. A
    // pseudo-terminal keeps it while its other side is open, so a program
    // killed there would lock every later open out: the lock alone holds it.
    if (hasModemLines_ && ::ioctl(fd_, TIOCEXCL) != 0) {
        const int error = errno;
        throw PlatformError(failureText("cannot be opened exclusively", error), error);
    }
}

void RealSerialDevice::configure(const SerialConfig& config) {
    const speed_t speed = speedCodeOf(config.baud);
    if (speed == B0)
        throw PlatformError(failureText("cannot run at " + std::to_string(config.baud) + " baud", 0), EINVAL);

    termios wanted = original_;
    ::cfmakeraw(&wanted);
    const tcflag_t framing = CSIZE | PARENB | PARODD | CSTOPB;
    wanted.c_cflag &= ~(framing | CRTSCTS);
    wanted.c_cflag |= dataBitsFlag(config.dataBits) | CLOCAL | CREAD;
    if (config.parity != 'N') wanted.c_cflag |= PARENB | (config.parity == 'O' ? PARODD : 0);
    if (config.stopBits == 2) wanted.c_cflag |= CSTOPB;
    wanted.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // One byte satisfies a read, so that 0 from read() means the end of the
    // device (with O_NONBLOCK an empty line still gives EAGAIN).
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;
    ::cfsetispeed(&wanted, speed);
    ::cfsetospeed(&wanted, speed);
    if (::tcsetattr(fd_, TCSANOW, &wanted) != 0) {
        int error = errno;
        throw PlatformError(failureText("does not accept the settings", error), error);
    }

    // tcsetattr succeeds when any one change took effect; check them all.
    // A pseudo-terminal carries bytes without framing and always reports 8
    // data bits without parity, so only real lines have their framing checked.
    termios actual{};
    bool same = ::tcgetattr(fd_, &actual) == 0 && ::cfgetospeed(&actual) == speed &&
                (actual.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (actual.c_cflag & CLOCAL) != 0 &&
                (!hasModemLines_ || (actual.c_cflag & framing) == (wanted.c_cflag & framing));
    if (!same) throw PlatformError(failureText("does not accept the settings", 0), EINVAL);

    if (hasModemLines_) {
        int ready = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd_, TIOCMBIS, &ready);  // a modem set to &D2 needs DTR up
    }
    ::tcflush(fd_, TCIFLUSH);
}

void RealSerialDevice::close() {
    if (fd_ < 0) return;
    // A lost device cannot drain; it gets its settings back (if it still
    // takes them) without waiting.
    if (saved_) ::tcsetattr(fd_, lost_ ? TCSANOW : TCSADRAIN, &original_);
    if (hasModemLines_) ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    lost_ = false;
    saved_ = false;
    hasModemLines_ = false;
}

void RealSerialDevice::lose(const std::string& what, int errorNumber) {
    lost_ = true;
    firstLost_ = true;
    throw PlatformError(failureText(what, errorNumber), errorNumber != 0 ? errorNumber : EIO);
}

void RealSerialDevice::checkHangUp() {
    pollfd watch{fd_, POLLIN, 0};
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        lose("was lost (hang-up)", 0);
}

std::size_t RealSerialDevice::read(char* buffer, std::size_t max) {
    if (!isOpen()) throw PlatformError("the serial port is not open", EBADF);
    if (lost_) throw PlatformError(failureText("was lost", 0), EIO);
    if (max == 0) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, max);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0) lose("was lost (end of file)", 0);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) lose("was lost", errno);
        checkHangUp();
        return 0;
    }
}

void RealSerialDevice::write(std::string_view bytes) {
    if (!isOpen()) throw PlatformError("the serial port is not open", EBADF);
    if (lost_) throw PlatformError(failureText("was lost", 0), EIO);
    const std::int64_t deadline = clock_.monotonicMs() + writeTimeoutMs;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitWritable(deadline);
        } else {
            lose("failed while sending", n < 0 ? errno : EIO);
        }
    }
}

void RealSerialDevice::waitWritable(std::int64_t deadlineMs) {
    for (;;) {
        std::int64_t remaining = deadlineMs - clock_.monotonicMs();
        if (remaining <= 0) throw PlatformError(failureText("stopped taking data", 0), ETIMEDOUT);
        pollfd watch{fd_, POLLOUT, 0};
        int ready = ::poll(&watch, 1, static_cast<int>(remaining));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) lose("failed while sending", errno);
        if ((watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) lose("was lost (hang-up)", 0);
        if ((watch.revents & POLLOUT) != 0) return;
    }
}

}  // namespace telomira
