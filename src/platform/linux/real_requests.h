// Requests to the running program on Linux: a Unix stream socket
// ".telomira.sock" in the data directory. Connecting to it needs write
// permission on it, and it has the mode of the lock file (platform/linux/
// real_files.h: dataWritersMode), so only a user who could change the data
// files can ask. A request is one line; the answers are lines, and the
// program closes the connection after the last. The program serves it
// from its wait (pollFds) and never blocks on an asker: a line that cannot
// be written at once is dropped with the connection.
//
// askProgram is the asker's side: `telomira --test-page`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace telomira {

inline constexpr const char* requestSocketName = ".telomira.sock";

class RealRequests : public Requests {
public:
    RealRequests() = default;
    ~RealRequests() override;
    RealRequests(const RealRequests&) = delete;
    RealRequests& operator=(const RealRequests&) = delete;

    void open() override;
    std::vector<Request> take() override;
    void answer(long id, std::string_view line, bool last) override;
    // What the wait watches: the socket, and the connections that have not
    // sent their request yet.
    std::vector<int> pollFds() const;

private:
    struct Connection {
        long id = 0;
        int fd = -1;
        std::string received;
        bool asked = false;
    };
    void close(Connection& connection);

    int listenFd_ = -1;
    std::vector<Connection> connections_;
    long nextId_ = 1;
};

// Sends the request to the program running in the current directory and
// hands each line of its answer to `line`, until the program ends the
// request (true), or no first line came within firstLineLimitMs or no
// further one for quietLimitMs (false). Throws PlatformError when there is
// no program to ask (ECONNREFUSED, ENOENT), the socket cannot be used
// (EACCES ...) or the connection fails.
bool askProgram(const std::string& request, std::int64_t firstLineLimitMs, std::int64_t quietLimitMs,
                const std::function<void(const std::string&)>& line);

}  // namespace telomira
