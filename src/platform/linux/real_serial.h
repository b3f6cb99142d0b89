// The modem's serial port through termios. COM1 and COM2 name /dev/ttyS0 and
// /dev/ttyS1 unless TELOMIRA_COM1 / TELOMIRA_COM2 name another device (a USB
// modem, a pseudo-terminal). The port is held exclusively while open, set to
// raw mode with the device string's speed and framing, and given back with
// its original settings. Reads and writes never block for long: a device
// that went away is an error, never a silent stream of nothing.
#pragma once

#include <termios.h>

#include <string>

#include "platform/device_string.h"
#include "platform/platform.h"

namespace telomira {

// The device path of COM1 or COM2.
std::string serialDevicePath(int port);

class RealSerialDevice : public SerialDevice {
public:
    // The clock times a send that the device does not take.
    explicit RealSerialDevice(const Clock& clock) : clock_(clock) {}
    ~RealSerialDevice() override { close(); }
    RealSerialDevice(const RealSerialDevice&) = delete;
    RealSerialDevice& operator=(const RealSerialDevice&) = delete;

    void open(const std::string& deviceString) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    void write(std::string_view bytes) override;
    std::size_t read(char* buffer, std::size_t max) override;

    // The descriptor to watch for input; -1 when closed or lost.
    int pollFd() const { return lost_ ? -1 : fd_; }

private:
    void claim();
    void configure(const SerialConfig& config);
    void waitWritable(std::int64_t deadlineMs);
    void checkHangUp();
    [[noreturn]] void lose(const std::string& what, int errorNumber);
    std::string failureText(const std::string& what, int errorNumber) const;

    const Clock& clock_;
    int fd_ = -1;
    bool lost_ = false;
    bool saved_ = false;  // original_ holds the settings to give back
    bool hasModemLines_ = false;
    std::string path_;
    termios original_{};
};

}  // namespace telomira
