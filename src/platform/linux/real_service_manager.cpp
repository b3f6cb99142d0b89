/*
 * Takes the manager's socket and the watchdog interval from the environment once, at construction,
 * then sends each message as one datagram. Without an acceptable socket name present() stays
 * false, so notify() does nothing and the interval stays 0. The socket is opened by the first
 * notify() that gets that far and kept until destruction.
 */
#include "platform/linux/real_service_manager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/platform_error.h"

namespace telomira {
namespace {

std::string takeVariable(const char* name) {
    const char* value = std::getenv(name);
    // Copied before unsetenv(), after which the pointer from getenv() may no longer be valid.
    std::string taken = value != nullptr ? value : "";
    ::unsetenv(name);
    return taken;
}

[[noreturn]] void fail(const std::string& path, int errorNumber) {
    throw PlatformError("cannot notify the service manager at " + path + ": " + std::strerror(errorNumber),
                        errorNumber);
}

}  // namespace

RealServiceManager::RealServiceManager() {
    const std::string socket = takeVariable("NOTIFY_SOCKET");
    const std::string watchdog = takeVariable("WATCHDOG_USEC");
    ::unsetenv("WATCHDOG_PID");
    // Only a path or an abstract name is a socket of the protocol.
    if (socket.size() > 1 && (socket[0] == '/' || socket[0] == '@')) socketPath_ = socket;
    char* end = nullptr;
    const long long usec = std::strtoll(watchdog.c_str(), &end, 10);
    // The whole text must be a number: "30000000" gives 30000 ms, "30s" leaves 0. Below 1000 the
    // division gives 0, the same as no interval, so it is raised to 1.
    if (present() && !watchdog.empty() && *end == '\0' && usec > 0) watchdogMs_ = std::max(1LL, usec / 1000);
}

RealServiceManager::~RealServiceManager() {
    if (fd_ >= 0) ::close(fd_);
}

void RealServiceManager::notify(std::string_view message) {
    if (!present()) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof address.sun_path) fail(socketPath_, ENAMETOOLONG);
    std::memcpy(address.sun_path, socketPath_.data(), socketPath_.size());
    if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
    // Only the name's own bytes are counted: in the abstract namespace trailing zeros would be
    // part of the name and mean another socket.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketPath_.size());
    if (fd_ < 0) fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) fail(socketPath_, errno);
    if (::sendto(fd_, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                 length) < 0) {
        // A manager too busy to take it at once gets the next one.
        if (errno == EAGAIN || errno == EINTR) return;
        fail(socketPath_, errno);
    }
}

}  // namespace telomira
