#include "platform/linux/real_requests.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/linux/real_files.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

// A request is a word or two; an asker that sends more is no asker of ours.
constexpr std::size_t longestRequest = 256;
constexpr std::size_t mostConnections = 8;

[[noreturn]] void fail(const std::string& doing, int errorNumber) {
    throw PlatformError("cannot " + doing + " " + requestSocketName + ": " + std::strerror(errorNumber), errorNumber,
                        std::strerror(errorNumber));
}

sockaddr_un socketAddress() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Relative to the data directory, so that any path length works.
    std::strcpy(address.sun_path, requestSocketName);
    return address;
}

}  // namespace

RealRequests::~RealRequests() {
    for (Connection& connection : connections_) close(connection);
    if (listenFd_ < 0) return;
    ::close(listenFd_);
    ::unlink(requestSocketName);
}

void RealRequests::open() {
    if (listenFd_ >= 0) return;
    // A socket left by a run that was killed goes; anything else under the
    // name is not the program's to remove.
    struct stat existing {};
    if (::lstat(requestSocketName, &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) fail("use", EEXIST);
        ::unlink(requestSocketName);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("make", errno);
    const sockaddr_un address = socketAddress();
    // The socket is made with the mode the umask leaves: only those who may
    // write the data files may connect.
    const mode_t mask = ::umask(0777 & ~dataWritersMode());
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    ::umask(mask);
    if (bound != 0 || ::listen(fd, static_cast<int>(mostConnections)) != 0) {
        const int error = bound != 0 ? bindError : errno;
        ::close(fd);
        fail("make", error);
    }
    listenFd_ = fd;
}

void RealRequests::close(Connection& connection) {
    if (connection.fd >= 0) ::close(connection.fd);
    connection.fd = -1;
}

std::vector<Request> RealRequests::take() {
    std::vector<Request> requests;
    if (listenFd_ < 0) return requests;
    for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        if (connections_.size() >= mostConnections) {
            ::close(fd);
            continue;
        }
        connections_.push_back({nextId_++, fd, {}, false});
    }
    for (Connection& connection : connections_) {
        if (connection.asked || connection.fd < 0) continue;
        char buffer[longestRequest];
        const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            close(connection);
            continue;
        }
        connection.received.append(buffer, static_cast<std::size_t>(n));
        const std::size_t end = connection.received.find('\n');
        if (end == std::string::npos) {
            if (connection.received.size() > longestRequest) close(connection);
            continue;
        }
        connection.asked = true;
        requests.push_back({connection.id, connection.received.substr(0, end)});
    }
    std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
    return requests;
}

void RealRequests::answer(long id, std::string_view line, bool last) {
    for (Connection& connection : connections_) {
        if (connection.id != id) continue;
        const std::string text = std::string(line) + "\n";
        const ssize_t n = ::send(connection.fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (last || n != static_cast<ssize_t>(text.size())) close(connection);
    }
    std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
}

std::vector<int> RealRequests::pollFds() const {
    std::vector<int> fds;
    if (listenFd_ >= 0) fds.push_back(listenFd_);
    for (const Connection& connection : connections_) {
        if (!connection.asked) fds.push_back(connection.fd);
    }
    return fds;
}

bool askProgram(const std::string& request, std::int64_t firstLineLimitMs, std::int64_t quietLimitMs,
                const std::function<void(const std::string&)>& line) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("use", errno);
    const sockaddr_un address = socketAddress();
    const std::string text = request + "\n";
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        const int error = errno;
        ::close(fd);
        fail("connect to", error);
    }
    std::string received;
    bool answered = false;
    for (;;) {
        pollfd watched{fd, POLLIN, 0};
        const std::int64_t limitMs = answered ? quietLimitMs : firstLineLimitMs;
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(limitMs, INT32_MAX)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ::close(fd);
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = received.find('\n')) != std::string::npos; received.erase(0, end + 1)) {
            answered = true;
            line(received.substr(0, end));
        }
    }
    ::close(fd);
    return true;
}

}  // namespace telomira
