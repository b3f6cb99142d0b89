// Why curses could not start, as the colour-monitor message says it: TERM
// unset or empty, a type curses does not know, and no descriptor left to
// read the terminal's description with (which curses itself reports as an
// unknown type).
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/curses_session.h"

namespace telomira {
namespace {

class CursesStartFailure : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* type = std::getenv("TERM")) saved_ = type;
    }
    void TearDown() override {
        if (saved_)
            ::setenv("TERM", saved_->c_str(), 1);
        else
            ::unsetenv("TERM");
    }
    std::optional<std::string> saved_;
};

TEST_F(CursesStartFailure, TheTerminalTypeIsNamedOrItsAbsence) {
    const struct {
        const char* type;  // nullptr: unset
        std::string why;
    } cases[] = {
        {nullptr, "TERM is not set: the terminal's type, such as TERM=xterm-256color"},
        {"", "TERM is not set: the terminal's type, such as TERM=xterm-256color"},
        {"no-such-terminal", "unknown terminal type \"no-such-terminal\""},
    };
    for (const auto& c : cases) {
        if (c.type)
            ::setenv("TERM", c.type, 1);
        else
            ::unsetenv("TERM");
        EXPECT_EQ(whyCursesDidNotStart(), c.why) << (c.type ? c.type : "unset");
    }
}

TEST_F(CursesStartFailure, NoDescriptorLeftIsNamedWithTheLimit) {
    ::setenv("TERM", "xterm-256color", 1);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // A limit just above the descriptors open now, all of it taken.
    std::vector<int> taken;
    const int highest = ::dup(STDIN_FILENO);
    ASSERT_GE(highest, 0);
    taken.push_back(highest);
    rlimit low = before;
    low.rlim_cur = static_cast<rlim_t>(highest + 3);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::dup(STDIN_FILENO)) >= 0;) taken.push_back(fd);
    const std::string why = whyCursesDidNotStart();
    for (const int fd : taken) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(why, "too many open files (ulimit -n is " + std::to_string(highest + 3) +
                       ") to read the terminal's description");
}

}  // namespace
}  // namespace telomira
