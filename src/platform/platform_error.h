// The one error type of the platform services: any failure of the screen,
// the serial port or the files. The error-trap windows of the program catch
// it; outside them it ends the program with a clear report.
#pragma once

#include <stdexcept>
#include <string>

namespace telomira {

class PlatformError : public std::runtime_error {
public:
    PlatformError(const std::string& what, int errorNumber = 0)
        : std::runtime_error(what), errorNumber_(errorNumber) {}
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

}  // namespace telomira
