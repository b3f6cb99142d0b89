/*
 * Answers line commands on a unix socket from within a caller's poll loop, and holds the one-shot
 * client for the same protocol. The loop collects descriptors with addPollFds, polls, and passes
 * the same vector to service, which hands each complete line to the callback and sends its result
 * back. An unfinished line waits in the client's pending for a later pass. The server's
 * descriptors are non-blocking, so a slow client does not hold up the loop.
 */
#include "sim/modemsim/control_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace telomira {
namespace {

// The path must leave room for its terminating NUL: with the 108-byte sun_path of Linux, 107
// characters fit and 108 are refused.
sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        throw std::runtime_error("control socket path is empty or too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

[[noreturn]] void fail(const std::string& step) { throw std::runtime_error(step + ": " + std::strerror(errno)); }

// MSG_NOSIGNAL turns a closed peer into an error return; --send runs before SIGPIPE is ignored and
// would otherwise be killed by it. On a non-blocking descriptor a full buffer also ends the
// sending.
void sendAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the client went away; nothing to tell it
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ControlServer::ControlServer(std::string path) : path_(std::move(path)) {
    const sockaddr_un address = addressOf(path_);
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_ < 0) fail("socket");
    // Only a socket left by an earlier run is replaced, never another file.
    struct stat existing {};
    // lstat judges the name itself, so a symbolic link to a socket counts as another file and is
    // refused.
    if (::lstat(path_.c_str(), &existing) == 0) {
        // A constructor that throws gets no destructor call, so each failure from here on closes
        // listen_ by hand.
        if (!S_ISSOCK(existing.st_mode)) {
            ::close(listen_);
            throw std::runtime_error("control socket path exists and is not a socket: " + path_);
        }
        ::unlink(path_.c_str());
    }
    if (::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 8) != 0) {
        const int saved = errno;
        ::close(listen_);
        errno = saved;
        fail("control socket " + path_);
    }
}

ControlServer::~ControlServer() {
    for (const Client& c : clients_) ::close(c.fd);
    if (listen_ >= 0) {
        ::close(listen_);
        ::unlink(path_.c_str());
    }
}

void ControlServer::addPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listen_, POLLIN, 0});
    for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
}

void ControlServer::service(const std::vector<pollfd>& fds,
                            const std::function<std::string(const std::string&)>& handle) {
    auto revents = [&](int fd) {
        auto found = std::find_if(fds.begin(), fds.end(), [fd](const pollfd& p) { return p.fd == fd; });
        return found == fds.end() ? 0 : found->revents;
    };
    // Finished clients go before accept runs, so their places are free for a newcomer in the same
    // pass. The newcomer is not in fds and is first read after the next poll.
    std::erase_if(clients_, [&](Client& c) {
        if (revents(c.fd) == 0 || readFrom(c, handle)) return false;
        ::close(c.fd);
        return true;
    });
    if (revents(listen_) & POLLIN) accept();
}

void ControlServer::accept() {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;  // the client gave up already
    // A client over the limit is accepted and then closed; left in the queue, it would keep
    // listen_ readable and poll would return at once each time.
    if (clients_.size() >= maxClients) {
        sendAll(fd, "error: too many control clients\n");
        ::close(fd);
        return;
    }
    clients_.push_back({fd, {}});
}

// False when the client is finished (closed, failed or misbehaving).
bool ControlServer::readFrom(Client& client, const std::function<std::string(const std::string&)>& handle) {
    char buffer[1024];
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) return false;
    client.pending.append(buffer, static_cast<std::size_t>(n));
    // A stream keeps no message borders: "ring 2\nsta" answers "ring 2" and keeps "sta" until its
    // newline arrives.
    for (std::size_t end; (end = client.pending.find('\n')) != std::string::npos;) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        sendAll(client.fd, handle(line) + "\n");
    }
    // Complete lines are already gone, so this measures just the unfinished rest: 512 bytes may
    // wait, 513 end the client.
    if (client.pending.size() > maxLineLength) {
        sendAll(client.fd, "error: command line too long\n");
        return false;
    }
    return true;
}

int sendControlCommand(const std::string& path, const std::string& command) {
    try {
        const sockaddr_un address = addressOf(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) fail("socket");
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            fail("cannot reach the modem emulator at " + path);
        }
        // The server acts on the newline. Closing the sending side afterwards lets it see the end
        // of input once it has answered, and the reply can still come back.
        sendAll(fd, command + "\n");
        ::shutdown(fd, SHUT_WR);
        std::string reply;
        pollfd p{fd, POLLIN, 0};
        char buffer[512];
        while (reply.find('\n') == std::string::npos) {
            // The limit applies to each wait, so a reply arriving in pieces starts it afresh.
            if (::poll(&p, 1, 5000) <= 0) break;  // no answer within 5 seconds
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        if (reply.empty()) {
            std::fprintf(stderr, "telomira-modemsim: no answer from %s\n", path.c_str());
            return 2;
        }
        std::fputs(reply.c_str(), stdout);
        return reply.rfind("ok", 0) == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "telomira-modemsim: %s\n", e.what());
        return 2;
    }
}

}  // namespace telomira
