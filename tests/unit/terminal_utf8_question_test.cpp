// Asking the terminal whether it shows UTF-8: the answer read from a cursor
// position report, and the question and the wait on a pseudo-terminal whose
// far side the test holds.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/linux/terminal_utf8_question.h"

namespace telomira {
namespace {

TEST(TerminalUtf8Question, TheCursorColumnTellsHowTheLetterWasShown) {
    const struct {
        std::string input;
        TerminalText answer;
    } cases[] = {
        {"\x1B[1;2R", TerminalText::utf8},    {"\x1B[25;3R", TerminalText::eightBit},
        {"x\x1B[3;2Ry", TerminalText::utf8},   // keys typed around the report
        {"\x1B[1;5R", TerminalText::unknown},  // neither one column on nor two
        {"\x1B[1;2", TerminalText::unknown},   // not whole yet
        {"\x1B[2R", TerminalText::unknown},   {"\x1B[;2R", TerminalText::unknown},
        {"", TerminalText::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8Answer(c.input), c.answer) << c.input.substr(1);
}

class TerminalOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&far_, &near_, nullptr, nullptr, nullptr), 0);
        termios modes{};
        ASSERT_EQ(::tcgetattr(near_, &modes), 0);
        ::cfmakeraw(&modes);
        ASSERT_EQ(::tcsetattr(near_, TCSANOW, &modes), 0);
    }
    void TearDown() override {
        ::close(far_);
        ::close(near_);
    }
    std::string sentToTerminal() {
        char buffer[64];
        const ssize_t got = ::read(far_, buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
    }

    int far_ = -1, near_ = -1;
};

TEST_F(TerminalOnPty, ATerminalThatAnswersIsAskedOnce) {
    const std::string answer = "\x1B[7;2R";
    ASSERT_EQ(::write(far_, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    EXPECT_EQ(askTerminalForUtf8(near_, near_, 5000), TerminalText::utf8);
    EXPECT_EQ(sentToTerminal(), utf8Question);
}

TEST_F(TerminalOnPty, ATerminalThatDoesNotAnswerIsUnknownAfterTheWait) {
    EXPECT_EQ(askTerminalForUtf8(near_, near_, 50), TerminalText::unknown);
    EXPECT_EQ(sentToTerminal(), utf8Question);
}

}  // namespace
}  // namespace telomira
