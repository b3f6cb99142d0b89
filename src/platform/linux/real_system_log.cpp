/*
 * Turns a line into a syslog datagram and sends it over a Unix socket that the first write()
 * connects and later ones reuse. connect() returns at once while fd_ is open, so write() can call
 * it every time. A send error other than a busy log closes the socket before it is thrown, which
 * makes the next write() connect again.
 */
#include "platform/linux/real_system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/platform_error.h"

namespace telomira {
namespace {

int severityOf(LogLevel level) {
    switch (level) {
    case LogLevel::info: return LOG_INFO;
    case LogLevel::warning: return LOG_WARNING;
    case LogLevel::error: return LOG_ERR;
    }
    return LOG_NOTICE;
}

[[noreturn]] void fail(const std::string& what, int errorNumber) {
    throw PlatformError("cannot reach " + what + ": " + std::strerror(errorNumber), errorNumber);
}

}  // namespace

std::string systemLogDatagram(LogLevel level, std::string_view ident, std::string_view line, long processId,
                              long secondsSinceEpoch) {
    const std::time_t when = secondsSinceEpoch;
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    // The number is facility and severity in one: daemon (24) with info (6) gives <30>, with error
    // (3) <27>.
    std::string datagram = "<" + std::to_string(LOG_DAEMON | severityOf(level)) + ">" + stamp;
    datagram += " " + std::string(ident) + "[" + std::to_string(processId) + "]: ";
    datagram += line;
    return datagram;
}

RealSystemLog::RealSystemLog(std::string ident) : ident_(std::move(ident)) {
    const char* path = std::getenv(systemLogSocketVariable);
    // A variable that is set but empty counts as not set.
    path_ = path && *path ? path : "/dev/log";
}

RealSystemLog::~RealSystemLog() { disconnect(); }

void RealSystemLog::connect() {
    if (fd_ >= 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that just fills sun_path is refused too, because the copy below also takes the
    // terminating zero.
    if (path_.size() >= sizeof address.sun_path) fail(path_, ENAMETOOLONG);
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) fail(path_, errno);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Kept before disconnect(), whose close() may change errno. disconnect() also sets fd_
        // back to -1; otherwise the next connect() would take the unconnected socket for a ready
        // one.
        const int error = errno;
        disconnect();
        fail(path_, error);
    }
}

void RealSystemLog::disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RealSystemLog::write(LogLevel level, std::string_view line) {
    connect();
    const std::string datagram = systemLogDatagram(level, ident_, line, ::getpid(), std::time(nullptr));
    if (::send(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return;
    const int error = errno;
    // The log is busy: the line is dropped rather than waited for.
    if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR) return;
    // The journal was restarted (or the socket replaced): the next line
    // connects anew.
    disconnect();
    // The line that met the error is not sent again.
    fail(path_, error);
}

}  // namespace telomira
