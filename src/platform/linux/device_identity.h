// What tells one serial device from another behind the configured path, so
// that a port reopened after a loss is the device first opened there and
// never another program's terminal. It is read without opening the device:
//
// - a USB serial adapter or modem is its USB vendor, product and serial
//   number (from sysfs), whatever number the tty got this time;
// - a pseudo-terminal exists once: it ends when its other side closes, and
//   a later one with the same number is another terminal;
// - any other tty (a port on the main board) is fixed hardware: its device
//   number;
// - a configured path that is a link names whatever it leads to when the
//   link itself was made anew (udev's by-id links, the emulator's link to a
//   new pseudo-terminal); a link left as it was is only a way to its target.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace telomira {

struct DeviceIdentity {
    enum class Kind { usb, pseudoTerminal, fixed };
    // Which link the configured path was: a link made anew is another one.
    struct Link {
        dev_t filesystem = 0;
        ino_t inode = 0;
        std::int64_t changedNs = 0;
        bool operator==(const Link&) const = default;
    };

    Kind kind = Kind::fixed;
    std::string target;  // the device node the path leads to
    dev_t node = 0;      // its device number
    // When the node was made (pseudo-terminals): a new terminal with the
    // same number has a node of its own.
    std::int64_t nodeChangedNs = 0;
    std::optional<Link> link;
    std::string usbVendor, usbProduct, usbSerial;
};

// What the path leads to now, or nothing when it leads nowhere (errno says
// why). sysfsRoot is where sysfs is mounted ("/sys").
std::optional<DeviceIdentity> identifyDevice(const std::string& path, const std::string& sysfsRoot);

// Nothing when `now` is the device `first` (opened before on the same path,
// and `firstLost` since); otherwise why not, for the user.
std::optional<std::string> whyOtherDevice(const DeviceIdentity& first, bool firstLost, const DeviceIdentity& now);

// "waiting for <the device first opened> on <path>", for the user.
std::string awaitedDeviceText(const DeviceIdentity& first, bool firstLost, const std::string& path);

}  // namespace telomira
