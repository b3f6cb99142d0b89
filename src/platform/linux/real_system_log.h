// The system log on Linux: datagrams to the syslog socket (/dev/log, which
// the journal reads), written as syslog(3) writes them, ident "telomira",
// facility daemon. Unlike syslog(3) it never blocks: the socket is
// non-blocking, and a line the log cannot take at once (a stalled journal)
// is dropped. TELOMIRA_SYSLOG_SOCKET names another socket (for tests).
#pragma once

#include <string>
#include <utility>

#include "platform/platform.h"

namespace telomira {

inline constexpr const char* systemLogSocketVariable = "TELOMIRA_SYSLOG_SOCKET";
inline constexpr const char* defaultSystemLogIdent = "telomira";

class RealSystemLog : public SystemLog {
public:
    explicit RealSystemLog(std::string ident = defaultSystemLogIdent);
    ~RealSystemLog() override;
    RealSystemLog(const RealSystemLog&) = delete;
    RealSystemLog& operator=(const RealSystemLog&) = delete;

    void write(LogLevel level, std::string_view line) override;
    void setIdent(std::string ident) override { ident_ = std::move(ident); }

private:
    // Connects when not connected; throws PlatformError when it cannot.
    void connect();
    void disconnect();

    std::string path_;
    std::string ident_;
    int fd_ = -1;
};

// "<30>Dec 21 09:05:07 telomira[1234]: line": the datagram for the line,
// facility daemon, at the time given.
std::string systemLogDatagram(LogLevel level, std::string_view ident, std::string_view line, long processId,
                              long secondsSinceEpoch);

}  // namespace telomira
