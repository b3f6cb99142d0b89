// The real platform on Linux: the terminal through ncursesw, the serial
// device through termios, the monotonic and local clocks, files in the
// current directory, and the signals that end the program.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace telomira {

class RealPlatform {
public:
    explicit RealPlatform(std::string commandLine);
    ~RealPlatform();
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    Platform& platform();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace telomira
