// The modem's serial port through termios. COM1 and COM2 name /dev/ttyS0 and
// /dev/ttyS1 unless TELOMIRA_COM1 / TELOMIRA_COM2 name another device (a USB
// modem, a pseudo-terminal). The port is locked (flock) while open, which
// ends with the process however it ends; nothing set on it outlives the
// program. It is set to raw mode with the device string's speed and framing,
// and given back with its original settings. Reads and writes never block for long: a device
// that went away is an error, never a silent stream of nothing.
//
// The first device opened on a path is the modem from then on: a later open
// of the same path (after a loss, a closed dialog, a saved form) goes ahead
// only when the path still leads to that device, and otherwise fails before
// anything is opened, written or changed, saying what it waits for.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/device_string.h"
#include "platform/linux/device_identity.h"
#include "platform/linux/modem_lines.h"
#include "platform/platform.h"

namespace telomira {

// The device path of COM1 or COM2.
std::string serialDevicePath(int port);
// Why an open failed, in the system's words, with the way out where there
// is a usual one (the dialout group for a port the user may not open).
std::string serialOpenReason(int errorNumber);

// Why the device at the path could not be opened as the modem, without
// opening it (a program may be using it): "" when it is a terminal device
// this user may read and write.
std::string serialDeviceProblem(const std::string& path);

class RealSerialDevice : public SerialDevice {
public:
    // The clock times a send that the device does not take; the USB
    // identity of a device is read from sysfs under sysfsRoot.
    explicit RealSerialDevice(const Clock& clock, std::string sysfsRoot = "/sys")
        : clock_(clock), sysfsRoot_(std::move(sysfsRoot)) {}
    ~RealSerialDevice() override { close(); }
    RealSerialDevice(const RealSerialDevice&) = delete;
    RealSerialDevice& operator=(const RealSerialDevice&) = delete;

    void open(const std::string& deviceString) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    void write(std::string_view bytes) override;
    std::size_t read(char* buffer, std::size_t max) override;
    std::string path() const override { return path_; }
    bool awaitingDevice() const override { return awaiting_; }
    std::optional<bool> carrierDetected() override { return carrierOn(pollFd()); }
    bool setDataTerminalReady(bool on) override { return setDtr(pollFd(), on); }

    // The descriptor to watch for input; -1 when closed or lost.
    int pollFd() const { return lost_ ? -1 : fd_; }

private:
    DeviceIdentity checkedIdentity();
    [[noreturn]] void refuse(const std::string& reason, int errorNumber);
    void claim();
    void configure(const SerialConfig& config);
    void waitWritable(std::int64_t deadlineMs);
    void checkHangUp();
    [[noreturn]] void lose(const std::string& what, int errorNumber);
    std::string failureText(const std::string& what, int errorNumber) const;

    const Clock& clock_;
    const std::string sysfsRoot_;
    int fd_ = -1;
    bool lost_ = false;
    bool saved_ = false;  // original_ holds the settings to give back
    bool hasModemLines_ = false;
    std::string path_;
    termios original_{};
    // The device first opened on firstPath_, whether it was lost since, and
    // whether the last open failed waiting for it.
    std::optional<DeviceIdentity> first_;
    std::string firstPath_;
    bool firstLost_ = false;
    bool awaiting_ = false;
};

}  // namespace telomira
