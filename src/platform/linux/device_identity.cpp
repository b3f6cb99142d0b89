#include "platform/linux/device_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace telomira {
namespace {

namespace fs = std::filesystem;

// The device numbers of the pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned firstPtyMajor = 136, lastPtyMajor = 143;

std::int64_t nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// The first line of a sysfs attribute, without its line end; empty when missing.
std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The USB device a character device belongs to: the nearest directory above
// its sysfs entry that names a USB vendor and product.
void readUsbParent(DeviceIdentity& id, const std::string& sysfsRoot) {
    std::error_code failed;
    const fs::path root = fs::weakly_canonical(sysfsRoot, failed);
    const fs::path entry =
        fs::path(sysfsRoot) / "dev" / "char" / (std::to_string(major(id.node)) + ":" + std::to_string(minor(id.node)));
    fs::path dir = fs::canonical(entry, failed);
    if (failed) return;
    for (; dir.has_relative_path() && dir != root; dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", failed) && fs::exists(dir / "idProduct", failed)) {
            id.kind = DeviceIdentity::Kind::usb;
            id.usbVendor = attribute(dir / "idVendor");
            id.usbProduct = attribute(dir / "idProduct");
            id.usbSerial = attribute(dir / "serial");
            return;
        }
    }
}

bool isPseudoTerminal(dev_t node) { return major(node) >= firstPtyMajor && major(node) <= lastPtyMajor; }

}  // namespace

std::optional<DeviceIdentity> identifyDevice(const std::string& path, const std::string& sysfsRoot) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) return std::nullopt;
    DeviceIdentity id;
    if (S_ISLNK(entry.st_mode)) id.link = DeviceIdentity::Link{entry.st_dev, entry.st_ino, nanoseconds(entry.st_ctim)};
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0) return std::nullopt;
    std::error_code failed;
    id.target = fs::canonical(path, failed).string();
    if (failed) id.target = path;
    if (!S_ISCHR(device.st_mode)) return id;
    id.node = device.st_rdev;
    id.nodeChangedNs = nanoseconds(device.st_ctim);
    readUsbParent(id, sysfsRoot);
    if (id.kind == DeviceIdentity::Kind::fixed && isPseudoTerminal(id.node))
        id.kind = DeviceIdentity::Kind::pseudoTerminal;
    return id;
}

std::optional<std::string> whyOtherDevice(const DeviceIdentity& first, bool firstLost, const DeviceIdentity& now) {
    // A link made anew since names the device it leads to now.
    if (now.link && now.link != first.link) return std::nullopt;
    const std::string other = "another device is there";
    if (now.kind != first.kind) return other;
    switch (first.kind) {
    case DeviceIdentity::Kind::usb:
        if (now.usbVendor != first.usbVendor || now.usbProduct != first.usbProduct || now.usbSerial != first.usbSerial)
            return other;
        return std::nullopt;
    case DeviceIdentity::Kind::pseudoTerminal:
        if (firstLost) {
            if (first.link) return "the link still leads to the lost pseudo-terminal";
            return "a lost pseudo-terminal never comes back";
        }
        if (now.node != first.node || now.nodeChangedNs != first.nodeChangedNs)
            return "another pseudo-terminal is there";
        return std::nullopt;
    case DeviceIdentity::Kind::fixed:
        if (now.node != first.node) return other;
        return std::nullopt;
    }
    return other;
}

std::string awaitedDeviceText(const DeviceIdentity& first, bool firstLost, const std::string& path) {
    std::string device;
    switch (first.kind) {
    case DeviceIdentity::Kind::usb:
        device = "USB device " + first.usbVendor + ":" + first.usbProduct;
        if (!first.usbSerial.empty()) device += " serial " + first.usbSerial;
        break;
    case DeviceIdentity::Kind::pseudoTerminal:
        if (!firstLost)
            device = "pseudo-terminal " + first.target;
        else
            device = first.link ? "a new pseudo-terminal" : "the lost pseudo-terminal";
        break;
    case DeviceIdentity::Kind::fixed: device = "serial port " + first.target; break;
    }
    return "waiting for " + device + " on " + path;
}

}  // namespace telomira
