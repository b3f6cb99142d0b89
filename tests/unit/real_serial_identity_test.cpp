// The serial port keeps to the device first opened on its path: after a
// loss it opens only that device again, and never writes to, reads from or
// sets up another one. Every pseudo-terminal here is made by the test; USB
// devices are described by a sysfs tree the test makes.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/device_identity.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/real_serial.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

namespace fs = std::filesystem;
using Kind = DeviceIdentity::Kind;

// Builds the identity of a USB adapter without a real one. Cases usually vary the serial; the node
// has a default, so a case that passes 0x1001 describes the same adapter under another tty number.
DeviceIdentity usb(const std::string& serial, dev_t node = 0x1000) {
    DeviceIdentity id;
    id.kind = Kind::usb;
    id.node = node;
    id.usbVendor = "0403";
    id.usbProduct = "6001";
    id.usbSerial = serial;
    id.target = "/dev/ttyUSB0";
    return id;
}

// The time in madeNs tells two terminals apart that got the same number one after the other, as 7
// and 9 do for 0x8805 in the cases below. Without a link argument the terminal counts as reached
// by its own path.
DeviceIdentity pty(dev_t node, std::int64_t madeNs, std::optional<DeviceIdentity::Link> link = std::nullopt) {
    DeviceIdentity id;
    id.kind = Kind::pseudoTerminal;
    id.node = node;
    id.nodeChangedNs = madeNs;
    id.link = link;
    id.target = "/dev/pts/5";
    return id;
}

// Kind is left at the default of DeviceIdentity, so the cases using this rest on that default
// meaning a port on the main board. With no serial and no time set, the node is what tells two
// such ports apart.
DeviceIdentity fixedPort(dev_t node) {
    DeviceIdentity id;
    id.node = node;
    id.target = "/dev/ttyS1";
    return id;
}

TEST(DeviceIdentity, TheSameDeviceIsKnownByWhatItIsNotByItsNumber) {
    // The two links agree in their first field and differ in the other two, 100 against 101 and 5
    // against 9, which is what marks the second as made anew.
    const DeviceIdentity::Link link{1, 100, 5}, remade{1, 101, 9};
    struct Case {
        const char* what;
        DeviceIdentity first;
        bool lost;
        DeviceIdentity now;
        // No value means the device is accepted as the one first opened; otherwise this is the
        // exact reason given for refusing it.
        std::optional<std::string> why;
    };
    const std::string other = "another device is there";
    // The lost flag alone can change the answer. With terminal 0x8805 of time 7 first and time 9
    // now, the refusal after a loss says that it never comes back, and without a loss that another
    // terminal is there. A remade link lifts the refusal even though the number 0x8805 is the same
    // again.
    const Case cases[] = {
        {"a USB modem under another tty number", usb("A1"), true, usb("A1", 0x1001), std::nullopt},
        {"another adapter of the same make", usb("A1"), true, usb("B2"), other},
        {"a pseudo-terminal where the USB modem was", usb("A1"), true, pty(0x8805, 7), other},
        {"a pseudo-terminal closed and opened again", pty(0x8805, 7), false, pty(0x8805, 7), std::nullopt},
        {"a lost pseudo-terminal's number", pty(0x8805, 7), true, pty(0x8805, 9),
         std::string("a lost pseudo-terminal never comes back")},
        {"another terminal on the number of one closed", pty(0x8805, 7), false, pty(0x8805, 9),
         std::string("another pseudo-terminal is there")},
        {"a link left as it was", pty(0x8805, 7, link), true, pty(0x8806, 9, link),
         std::string("the link still leads to the lost pseudo-terminal")},
        {"a link made anew", pty(0x8805, 7, link), true, pty(0x8805, 9, remade), std::nullopt},
        {"a port on the main board after a loss", fixedPort(0x441), true, fixedPort(0x441), std::nullopt},
        {"another port on the path", fixedPort(0x441), false, fixedPort(0x442), other},
    };
    for (const Case& c : cases) EXPECT_EQ(whyOtherDevice(c.first, c.lost, c.now), c.why) << c.what;
}

TEST(DeviceIdentity, SaysWhatItWaitsFor) {
    const DeviceIdentity::Link link{1, 100, 5};
    struct Case {
        DeviceIdentity first;
        bool lost;
        std::string text;
    };
    // A lost pseudo-terminal gets two different texts: behind a link a new one may still be put
    // there, so the user is told to expect that, while without a link the text can name only the
    // lost one. Its own /dev/pts path is shown only while it is not lost.
    const Case cases[] = {
        {usb("A1B2C3"), true, "waiting for USB device 0403:6001 serial A1B2C3 on /dev/modem"},
        {usb(""), true, "waiting for USB device 0403:6001 on /dev/modem"},
        {pty(0x8805, 7, link), true, "waiting for a new pseudo-terminal on /dev/modem"},
        {pty(0x8805, 7), true, "waiting for the lost pseudo-terminal on /dev/modem"},
        {pty(0x8805, 7), false, "waiting for pseudo-terminal /dev/pts/5 on /dev/modem"},
        {fixedPort(0x441), true, "waiting for serial port /dev/ttyS1 on /dev/modem"},
    };
    for (const Case& c : cases) EXPECT_EQ(awaitedDeviceText(c.first, c.lost, "/dev/modem"), c.text);
}

TEST(DeviceIdentity, OpenFailuresSayWhyInTheSystemsWords) {
    // The first reason is the plain system text. EACCES gets a hint added to it, and EBUSY is
    // replaced altogether, since the system's own words for it would not mention a lock.
    EXPECT_EQ(serialOpenReason(ENOENT), "No such file or directory");
    EXPECT_EQ(serialOpenReason(EACCES), "Permission denied (is the user in the dialout group?)");
    EXPECT_EQ(serialOpenReason(EBUSY), "locked by another program");
}

// A pseudo-terminal made by the test: the far end stays with the test.
struct TestPty {
    TestPty() {
        char name[256] = {};
        // ADD_FAILURE is used because the fatal assertions of GoogleTest return from the function
        // and cannot stand in a constructor. The test then runs on with both descriptors at -1.
        if (openpty(&far, &near, name, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
        path = name;
    }
    ~TestPty() {
        closeFar();
        if (near >= 0) ::close(near);
    }
    // Setting far to -1 makes a second call harmless. Without it the destructor would close the
    // same number again, which by then may belong to another open file.
    void closeFar() {
        if (far >= 0) ::close(far);
        far = -1;
    }
    // What reached the far end within the time.
    std::string received(int timeoutMs = 200) const {
        std::string got;
        // The first wait lasts the full timeout, and after each piece that arrives only 50 ms
        // more, so a message in several pieces is joined without a long wait at its end. Silence
        // costs the whole first timeout and gives an empty string.
        pollfd watch{far, POLLIN, 0};
        while (::poll(&watch, 1, timeoutMs) > 0) {
            char buffer[256];
            const ssize_t n = ::read(far, buffer, sizeof buffer);
            // A hang-up wakes poll as well; leaving here keeps the loop from spinning on a line
            // that has nothing more to give.
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
            timeoutMs = 50;
        }
        return got;
    }
    // Both descriptors of the near side share one set of terminal settings, so asking through the
    // test's own shows whatever the serial device changed through its own.
    termios settings() const {
        termios t{};
        ::tcgetattr(near, &t);
        return t;
    }
    int far = -1, near = -1;
    std::string path;
};

// Compares the four flag words, where raw mode would show. The control characters are left out.
bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

// A directory of the test's own for links and a made-up sysfs.
class SerialIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        // The name must be a writable array, because mkdtemp puts the real name in place of the X
        // characters.
        char name[] = "/tmp/telomira-identity-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        ::unsetenv("TELOMIRA_COM2");
        // Links are removed as links and not followed, so the terminals they lead to are
        // untouched.
        fs::remove_all(dir_);
    }
    // Points the link at the target in one rename: a link made anew.
    void link(const std::string& name, const std::string& target) const {
        // The new link is made beside the old one because create_symlink fails on a name that
        // exists. As both exist for a moment, they cannot share an inode number, and the rename
        // leaves no time at which the path is missing.
        const fs::path temporary = dir_ / (name + ".new");
        fs::create_symlink(target, temporary);
        fs::rename(temporary, dir_ / name);
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    // sysfs as it is for a USB serial adapter whose tty has the pty's number.
    void describeAsUsb(const TestPty& device, const std::string& serial) const {
        struct stat node {};
        ASSERT_EQ(::stat(device.path.c_str(), &node), 0);
        // The vendor, product and serial files lie four levels above the tty directory, so whoever
        // starts from the tty must climb up to find them.
        const fs::path usbDevice = dir_ / "sys/devices/pci0000:00/usb1/1-3";
        const fs::path tty = usbDevice / "1-3:1.0/ttyUSB0/tty/ttyUSB0";
        fs::create_directories(tty);
        std::ofstream(usbDevice / "idVendor") << "0403\n";
        std::ofstream(usbDevice / "idProduct") << "6001\n";
        std::ofstream(usbDevice / "serial") << serial << "\n";
        fs::create_directories(dir_ / "sys/dev/char");
        // The entry is named after the number of the device itself, st_rdev, as major:minor. This
        // is how a pseudo-terminal gets described as a USB adapter.
        const fs::path entry =
            dir_ / "sys/dev/char" / (std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev)));
        if (!fs::is_symlink(entry)) fs::create_symlink(tty, entry);
    }
    std::string sysfs() const { return (dir_ / "sys").string(); }

    // The text of the failure of an open that must fail.
    static std::string failedOpen(RealSerialDevice& device) {
        // Returns the text for the caller to compare and checks that the refused device stayed
        // closed. If the open succeeds, the device is closed again, so that the next step of the
        // test does not fail merely because the port is still held.
        try {
            device.open("COM2:1200,N,8,1");
        } catch (const PlatformError& error) {
            EXPECT_FALSE(device.isOpen());
            return error.what();
        }
        ADD_FAILURE() << "the open succeeded";
        device.close();
        return {};
    }

    RealClock clock;
    fs::path dir_;
};

// No loss lies between the close and the second open, so the terminal needs no new link to be
// accepted again.
TEST_F(SerialIdentity, APseudoTerminalClosedAndOpenedAgainIsTheSameDevice) {
    TestPty modem;
    ::setenv("TELOMIRA_COM2", modem.path.c_str(), 1);
    RealSerialDevice device{clock};
    device.open("COM2:1200,N,8,1");
    device.close();
    device.open("COM2:1200,N,8,1");
    device.write("ATV0\r");
    EXPECT_EQ(modem.received(), "ATV0\r");
    EXPECT_FALSE(device.awaitingDevice());
}

TEST_F(SerialIdentity, AfterALossOnlyALinkMadeAnewLeadsToTheModemAgain) {
    // The configured path is a link; behind it, another link that the test
    // turns to another terminal while the configured one stays as it was.
    TestPty modem, otherTerminal, newModem;
    link("behind", modem.path);
    link("modem", at("behind"));
    ::setenv("TELOMIRA_COM2", at("modem").c_str(), 1);
    RealSerialDevice device{clock};
    device.open("COM2:1200,N,8,1");

    modem.closeFar();
    char buffer[16];
    // This read is where the loss is found. It must be remembered through the close() that
    // follows, as the refusals below speak of the lost pseudo-terminal.
    EXPECT_THROW(device.read(buffer, sizeof buffer), PlatformError);
    device.close();

    link("behind", otherTerminal.path);
    // The other terminal has a line typed; its echo is taken away first.
    ASSERT_EQ(::write(otherTerminal.far, "ls\r", 3), 3);
    // The terminal still has its default settings: the carriage return is taken as a newline and
    // echoed as "\r\n". Reading this now lets the later check expect complete silence.
    EXPECT_EQ(otherTerminal.received(), "ls\r\n");
    const termios before = otherTerminal.settings();
    // Repeated, because a refused open must not make the device forget what it waits for or take
    // the other terminal as its own.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(failedOpen(device), "waiting for a new pseudo-terminal on " + at("modem") +
                                          ": the link still leads to the lost pseudo-terminal");
    EXPECT_TRUE(device.awaitingDevice());
    EXPECT_EQ(otherTerminal.received(), "") << "nothing was written to it";
    EXPECT_TRUE(sameSettings(otherTerminal.settings(), before)) << "its settings were not touched";
    char line[8] = {};
    // The typed line is three bytes, "ls" and a newline. An open that flushed the input before
    // checking the device would have thrown it away. The buffer starts zeroed, so the text is
    // terminated.
    EXPECT_EQ(::read(otherTerminal.near, line, sizeof line), 3) << "its input is still there";
    EXPECT_EQ(std::string(line), "ls\n");

    // The inner link is turned first, so that the configured one leads to the new modem from the
    // moment it exists. Its target text is the same as before; being a new link is what counts.
    link("behind", newModem.path);
    link("modem", at("behind"));
    device.open("COM2:1200,N,8,1");
    EXPECT_FALSE(device.awaitingDevice());
    device.write("AT\r");
    EXPECT_EQ(newModem.received(), "AT\r");
    EXPECT_EQ(otherTerminal.received(), "");
}

TEST_F(SerialIdentity, AUsbModemIsKnownByItsSerialNumber) {
    TestPty modem;
    describeAsUsb(modem, "A1B2C3");
    ::setenv("TELOMIRA_COM2", modem.path.c_str(), 1);
    // The second argument is the root of the made-up sysfs, which makes the device see the
    // terminal as a USB adapter.
    RealSerialDevice device{clock, sysfs()};
    device.open("COM2:1200,N,8,1");
    device.close();

    // Another adapter of the same make behind the number.
    const fs::path serial = dir_ / "sys/devices/pci0000:00/usb1/1-3/serial";
    // Only the serial changes; vendor, product and device number stay, so the refusal can come
    // from nothing else. The temporary stream is closed at the end of the statement, so the next
    // open sees the new text.
    std::ofstream(serial) << "Z9\n";
    const termios before = modem.settings();
    EXPECT_EQ(failedOpen(device),
              "waiting for USB device 0403:6001 serial A1B2C3 on " + modem.path + ": another device is there");
    EXPECT_TRUE(device.awaitingDevice());
    EXPECT_TRUE(sameSettings(modem.settings(), before));
    EXPECT_EQ(modem.received(), "");

    std::ofstream(serial) << "A1B2C3\n";
    device.open("COM2:1200,N,8,1");
    EXPECT_FALSE(device.awaitingDevice());
}

TEST_F(SerialIdentity, ADeviceAwayIsWaitedForAndAnotherConfiguredPathIsANewDevice) {
    TestPty modem, replacement;
    ::setenv("TELOMIRA_COM2", at("modem").c_str(), 1);
    RealSerialDevice device{clock};
    // Before a first successful open there is no device to wait for, so the message names only the
    // path and the system's reason.
    EXPECT_EQ(failedOpen(device), "serial device " + at("modem") + ": No such file or directory");
    EXPECT_FALSE(device.awaitingDevice()) << "nothing was opened there yet";

    link("modem", modem.path);
    device.open("COM2:1200,N,8,1");
    device.close();
    // Only the link goes away. The terminal lives on and was not lost, so the message still names
    // it.
    fs::remove(dir_ / "modem");
    EXPECT_EQ(failedOpen(device),
              "waiting for pseudo-terminal " + modem.path + " on " + at("modem") + ": No such file or directory");
    EXPECT_TRUE(device.awaitingDevice());

    // A lost pseudo-terminal on a path of its own never comes back; the
    // user names another device.
    ::setenv("TELOMIRA_COM2", modem.path.c_str(), 1);
    // The variable now holds a different path, which starts a new identity, although the same
    // terminal is behind it.
    device.open("COM2:1200,N,8,1");
    modem.closeFar();
    char buffer[16];
    EXPECT_THROW(device.read(buffer, sizeof buffer), PlatformError);
    device.close();
    EXPECT_EQ(failedOpen(device),
              "waiting for the lost pseudo-terminal on " + modem.path + ": No such file or directory");
    ::setenv("TELOMIRA_COM2", replacement.path.c_str(), 1);
    // A changed path ends the waiting even for a device that was lost.
    device.open("COM2:1200,N,8,1");
    EXPECT_FALSE(device.awaitingDevice());
}

}  // namespace
}  // namespace telomira
