// The emulator's control socket: a unix stream socket on which scripts send
// one command per line and get one reply line each, and the small client
// that sends a single command (telomira-modemsim --send PATH COMMAND).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <poll.h>

namespace telomira {

class ControlServer {
public:
    static constexpr std::size_t maxClients = 16;
    static constexpr std::size_t maxLineLength = 512;

    // Listens on path (a stale socket file there is replaced); throws
    // std::runtime_error.
    explicit ControlServer(std::string path);
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;
    ~ControlServer();

    // The descriptors to watch, appended to fds.
    void addPollFds(std::vector<pollfd>& fds) const;
    // Services whatever poll reported on this server's descriptors: new
    // clients, command lines (answered with handle's reply), clients gone.
    void service(const std::vector<pollfd>& fds, const std::function<std::string(const std::string&)>& handle);

private:
    struct Client {
        int fd;
        std::string pending;
    };
    void accept();
    bool readFrom(Client& client, const std::function<std::string(const std::string&)>& handle);

    std::string path_;
    int listen_ = -1;
    std::vector<Client> clients_;
};

// Sends one command and prints the reply; the exit status for main: 0 when
// the reply starts with "ok", 1 for an error reply, 2 when the emulator
// cannot be reached or does not answer.
int sendControlCommand(const std::string& path, const std::string& command);

}  // namespace telomira
