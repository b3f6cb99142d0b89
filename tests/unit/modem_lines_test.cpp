// The modem-control lines of the real serial port on a pseudo-terminal,
// which has none: no carrier is known and DTR cannot be dropped, and the
// port goes on carrying bytes as before.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/modem_lines.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/real_serial.h"

namespace telomira {
namespace {

TEST(ModemLines, APseudoTerminalHasNoneAndThePortGoesOn) {
    int far = -1, near = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&far, &near, name, nullptr, nullptr), 0);
    ::setenv("TELOMIRA_COM2", name, 1);
    RealClock clock;
    RealSerialDevice device{clock};
    EXPECT_EQ(device.carrierDetected(), std::nullopt) << "closed";
    EXPECT_FALSE(device.setDataTerminalReady(false)) << "closed";

    device.open("COM2:1200,N,8,1");
    EXPECT_EQ(device.carrierDetected(), std::nullopt);
    EXPECT_FALSE(device.setDataTerminalReady(false));
    EXPECT_FALSE(device.setDataTerminalReady(true));
    EXPECT_EQ(carrierOn(-1), std::nullopt);
    EXPECT_FALSE(setDtr(-1, false));

    device.write("ATH\r");
    pollfd watch{far, POLLIN, 0};
    ASSERT_EQ(::poll(&watch, 1, 1000), 1);
    char got[8] = {};
    EXPECT_EQ(::read(far, got, sizeof got), 4);
    EXPECT_EQ(std::string(got, 4), "ATH\r");

    device.close();
    ::unsetenv("TELOMIRA_COM2");
    ::close(far);
    ::close(near);
}

}  // namespace
}  // namespace telomira
