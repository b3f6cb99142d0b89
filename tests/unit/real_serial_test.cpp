/*
 * Runs the serial device against pseudo-terminals, with the test acting as the modem at the far
 * end. An open finds its device through an environment variable named after the COM port, so the
 * variable has to be set first. The fixture also keeps the near end open, which lets a test read
 * the line settings that the device shares with it, before and after a close. The cases go from
 * normal traffic to a port held by someone else, a killed holder, a lost line, a stalled send and
 * unusable names. The variables belong to the whole process, so they are unset again when a test
 * is done.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <string>

#include "platform/linux/real_clock.h"
#include "platform/linux/real_serial.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

// A pseudo-terminal standing in for the modem: the program's side is the
// device named by TELOMIRA_COM2, the test holds the far end.
class PtyModem : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&far_, &near_, name, nullptr, nullptr), 0);
        path_ = name;
        ::setenv("TELOMIRA_COM2", path_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TELOMIRA_COM2");
        // A test that hangs up closes far_ itself and sets it to -1, so it is not closed twice.
        if (far_ >= 0) ::close(far_);
        ::close(near_);
    }

    // Bytes from the device, waiting up to timeoutMs for each to arrive.
    static std::string readFrom(int fd, std::size_t wanted, int timeoutMs = 1000) {
        std::string got;
        // The result may be shorter than wanted after a timeout or an error, and longer when more
        // bytes arrive together, as up to 64 are taken at a time. Comparing with the exact text
        // therefore also catches surplus bytes.
        while (got.size() < wanted) {
            pollfd watch{fd, POLLIN, 0};
            if (::poll(&watch, 1, timeoutMs) <= 0) break;
            char buffer[64];
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    static std::string readDevice(RealSerialDevice& device, std::size_t wanted) {
        std::string got;
        // At most 100 rounds of 10 ms, about a second in all. A read with nothing waiting adds
        // zero bytes, so a round that times out does no harm.
        for (int tries = 0; tries < 100 && got.size() < wanted; ++tries) {
            pollfd watch{device.pollFd(), POLLIN, 0};
            ::poll(&watch, 1, 10);
            char buffer[64];
            got.append(buffer, device.read(buffer, sizeof buffer));
        }
        return got;
    }

    RealClock clock;
    int far_ = -1;
    int near_ = -1;
    std::string path_;
};

TEST_F(PtyModem, CarriesBytesBothWaysInRawModeAndRestoresTheSettings) {
    RealSerialDevice device{clock};
    device.open("COM2:9600,N,8,1");
    ASSERT_TRUE(device.isOpen());

    termios set{};
    ASSERT_EQ(::tcgetattr(near_, &set), 0);
    EXPECT_EQ(::cfgetospeed(&set), B9600);
    // Line editing, echo and signal characters must all be off, or the line would hold back,
    // repeat or swallow bytes of the modem.
    EXPECT_EQ(set.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // CLOCAL makes the terminal ignore the modem's control lines.
    EXPECT_NE(set.c_cflag & CLOCAL, 0u);

    // Nothing waiting: read returns 0 at once.
    char buffer[16];
    EXPECT_EQ(device.read(buffer, sizeof buffer), 0u);

    device.write("ATV0\r");
    EXPECT_EQ(readFrom(far_, 5), "ATV0\r");
    ASSERT_EQ(::write(far_, "\r\n0\r\n", 5), 5);
    // Raw: no line-end translation, no echo back to the modem.
    EXPECT_EQ(readDevice(device, 5), "\r\n0\r\n");
    // An echo would come back to the far end, so 100 ms of silence there shows that none was sent.
    EXPECT_EQ(readFrom(far_, 1, 100), "");

    device.close();
    EXPECT_FALSE(device.isOpen());
    device.close();  // harmless when closed
    termios restored{};
    // The settings can still be read after the close because near_ holds the same terminal open.
    ASSERT_EQ(::tcgetattr(near_, &restored), 0);
    EXPECT_NE(restored.c_lflag & ICANON, 0u);
    EXPECT_NE(restored.c_lflag & ECHO, 0u);
}

TEST_F(PtyModem, OnlyOneProgramHoldsThePort) {
    // Both devices live in one process, so a lock owned by the process, as the record locks of
    // fcntl are, would not keep the second one out.
    RealSerialDevice first{clock}, second{clock};
    first.open("COM2:1200,N,8,1");
    try {
        second.open("COM2:1200,N,8,1");
        ADD_FAILURE() << "a second open succeeded";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("locked by another program"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(second.isOpen());
    EXPECT_THROW(first.open("COM2:1200,N,8,1"), PlatformError);  // already open
    first.close();
    // The refused open must leave the second device usable, and closing the first must release the
    // lock.
    second.open("COM2:1200,N,8,1");
    EXPECT_TRUE(second.isOpen());
}

TEST_F(PtyModem, AProgramKilledHoldingThePortLeavesNothingOnItThatLocksTheNextOut) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child leaves only by _exit or by being killed, so it never goes on to run the remaining
    // tests or the parent's exit handlers.
    if (holder == 0) {
        RealSerialDevice device{clock};
        try {
            device.open("COM2:1200,N,8,1");
        } catch (const PlatformError&) {
            ::_exit(1);
        }
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        // The loop is there because pause returns after a signal that was handled.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // One byte means that the child holds the port. If its open failed, its exit closes the last
    // write end and this read returns 0 instead of blocking, which works only because the parent
    // closed its own write end first.
    const bool held = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Checked only after the child is killed and reaped, so a failure leaves no process behind.
    ASSERT_TRUE(held) << "the port could not be opened";

    // Exclusive mode would outlive the holder here: it is never set on a
    // pseudo-terminal, whose other side stays open.
    int exclusive = -1;
    ASSERT_EQ(::ioctl(near_, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    RealSerialDevice next{clock};
    next.open("COM2:1200,N,8,1");
    EXPECT_TRUE(next.isOpen());
}

TEST_F(PtyModem, ALostDeviceIsAnErrorNotEndlessSilence) {
    RealSerialDevice device{clock};
    device.open("COM2:1200,N,8,1");
    ::close(far_);
    far_ = -1;
    char buffer[16];
    EXPECT_THROW(device.read(buffer, sizeof buffer), PlatformError);
    // Once lost it stays lost, and is no longer watched for input.
    EXPECT_THROW(device.read(buffer, sizeof buffer), PlatformError);
    EXPECT_THROW(device.write("ATH\r"), PlatformError);
    // poll skips a negative descriptor, so a loop watching this one is not woken again and again
    // by the hang-up.
    EXPECT_EQ(device.pollFd(), -1);
    device.close();
    EXPECT_FALSE(device.isOpen());
}

TEST_F(PtyModem, ASendThatCannotGoOutFailsInsteadOfHanging) {
    RealSerialDevice device{clock};
    device.open("COM2:1200,N,8,1");
    // The far end never reads: the line fills up and the send gives up.
    std::string block(4096, 'x');
    // The loop offers up to 10,000 times 4096 bytes, about 41 MB, far more than a terminal
    // buffers, so a write has to give up before the loop ends.
    EXPECT_THROW(
        {
            for (int i = 0; i < 10'000; ++i) device.write(block);
        },
        PlatformError);
}

TEST_F(PtyModem, BadStringsAndMissingDevicesFailClearly) {
    RealSerialDevice device{clock};
    // 1201 is no standard line speed, so the string is refused although the port itself exists.
    EXPECT_THROW(device.open("COM2:1201,N,8,1"), PlatformError);
    EXPECT_FALSE(device.isOpen());

    ::setenv("TELOMIRA_COM1", "/nonexistent/ttyUSB9", 1);
    try {
        device.open("COM1:1200,N,8,1");
        ADD_FAILURE() << "opened a missing device";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/ttyUSB9"), std::string::npos) << error.what();
    }
    ::setenv("TELOMIRA_COM1", "/dev/null", 1);
    // /dev/null can be opened like a file but is no terminal, so the refusal has to come from a
    // check of the device and not from a failed open.
    try {
        device.open("COM1:1200,N,8,1");
        ADD_FAILURE() << "opened a device that is no serial port";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("not a serial port"), std::string::npos) << error.what();
    }
    ::unsetenv("TELOMIRA_COM1");
    EXPECT_FALSE(device.isOpen());
    char buffer[4];
    EXPECT_THROW(device.read(buffer, sizeof buffer), PlatformError);
    EXPECT_THROW(device.write("AT\r"), PlatformError);
}

TEST(SerialDevicePath, ComPortsAndTheirEnvironmentVariables) {
    ::unsetenv("TELOMIRA_COM1");
    ::unsetenv("TELOMIRA_COM2");
    // Without a variable, port numbers count from 1 and the system's from 0, so COM1 is ttyS0. A
    // variable affects only its own port: with COM2 redirected, COM1 keeps its default.
    EXPECT_EQ(serialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(serialDevicePath(2), "/dev/ttyS1");
    ::setenv("TELOMIRA_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(serialDevicePath(2), "/dev/ttyUSB0");
    EXPECT_EQ(serialDevicePath(1), "/dev/ttyS0");
    ::setenv("TELOMIRA_COM2", "", 1);
    EXPECT_EQ(serialDevicePath(2), "/dev/ttyS1");
    ::unsetenv("TELOMIRA_COM2");
}

}  // namespace
}  // namespace telomira
