// The real platform on Linux: the terminal through ncursesw, the serial
// device through termios, the monotonic and local clocks, files in the
// current directory, the signals that end the program, the system log, the
// service manager, the heartbeat and the request socket.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace telomira {

class RealSignals;

class RealPlatform {
public:
    // Makes the waiter in place of the product's (which blocks in poll()),
    // from the signals that end the program; for a benchmark's comparison.
    using MakeWaiter = std::function<std::unique_ptr<Waiter>(RealSignals& signals)>;

    explicit RealPlatform(std::string commandLine, const MakeWaiter& makeWaiter = {});
    ~RealPlatform();
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    Platform& platform();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace telomira
