// The real system log on a syslog socket that the test makes: the datagram
// a line becomes, a log that takes nothing more (the write drops the line
// instead of waiting), a log that is away, and one that comes back.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "platform/linux/real_system_log.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

// A datagram socket bound in a directory of its own, named to the log by
// the environment variable while the test runs.
class SyslogSocket {
public:
    SyslogSocket() {
        char pattern[] = "/tmp/telomira-syslog-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        directory_ = pattern;
        path_ = directory_ + "/log";
        bind();
        ::setenv(systemLogSocketVariable, path_.c_str(), 1);
    }
    ~SyslogSocket() {
        ::unsetenv(systemLogSocketVariable);
        unbind();
        ::rmdir(directory_.c_str());
    }
    void bind() {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind the test's syslog socket");
    }
    void unbind() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
    }
    // Every datagram waiting, in order.
    std::vector<std::string> received() {
        std::vector<std::string> found;
        char buffer[2048];
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) >= 0;) found.emplace_back(buffer, n);
        return found;
    }

private:
    std::string directory_, path_;
    int fd_ = -1;
};

TEST(RealSystemLog, ALineIsOneDatagramAsSyslogWritesIt) {
    SyslogSocket socket;
    RealSystemLog log;
    log.write(LogLevel::info, "started in /home/pager, modem on /dev/ttyS1");
    log.write(LogLevel::error, "ended: the terminal cannot show colours");
    const std::vector<std::string> got = socket.received();
    ASSERT_EQ(got.size(), 2u);
    const std::string pid = std::to_string(::getpid());
    // Facility daemon (3): info 3*8+6, error 3*8+3.
    EXPECT_TRUE(std::regex_match(got[0], std::regex(R"(<30>[A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d telomira\[)" + pid +
                                                    R"(\]: started in /home/pager, modem on /dev/ttyS1)")))
        << got[0];
    EXPECT_TRUE(got[1].starts_with("<27>")) << got[1];
    EXPECT_TRUE(got[1].ends_with("telomira[" + pid + "]: ended: the terminal cannot show colours")) << got[1];
}

TEST(RealSystemLog, ALogThatTakesNothingMoreDropsTheLineInsteadOfWaiting) {
    SyslogSocket socket;
    RealSystemLog log;
    // Nobody reads: the socket's queue fills, and every write still returns.
    constexpr int written = 500;
    for (int i = 0; i < written; ++i) log.write(LogLevel::info, "line " + std::to_string(i));
    const std::vector<std::string> got = socket.received();
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.size(), static_cast<std::size_t>(written));
    EXPECT_TRUE(got.front().ends_with(": line 0")) << got.front();
}

TEST(RealSystemLog, ALogThatIsAwayFailsAndOneThatComesBackIsWrittenAgain) {
    SyslogSocket socket;
    RealSystemLog log;
    socket.unbind();
    EXPECT_THROW(log.write(LogLevel::warning, "modem off line"), PlatformError);
    socket.bind();
    log.write(LogLevel::info, "modem back on line");
    // Away while connected: the line fails, the next one connects anew.
    socket.unbind();
    EXPECT_THROW(log.write(LogLevel::info, "lost"), PlatformError);
    socket.bind();
    log.write(LogLevel::info, "ended: exit status 0");
    const std::vector<std::string> got = socket.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].ends_with(": ended: exit status 0")) << got[0];
}

}  // namespace
}  // namespace telomira
