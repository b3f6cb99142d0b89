// The one error type of the platform services: any failure of the screen,
// the serial port or the files. The error-trap windows of the program catch
// it; outside them it ends the program with a clear report.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace telomira {

class PlatformError : public std::runtime_error {
public:
    PlatformError(const std::string& what, int errorNumber = 0, std::string reason = {})
        : std::runtime_error(what), errorNumber_(errorNumber), reason_(std::move(reason)) {}
    int errorNumber() const { return errorNumber_; }
    // Why, in a few words ("Permission denied", "not a regular file"), for
    // a message that names the file or device itself.
    std::string reason() const {
        if (!reason_.empty()) return reason_;
        return errorNumber_ != 0 ? std::generic_category().message(errorNumber_) : what();
    }

private:
    int errorNumber_;
    std::string reason_;
};

// Another Telomira holds the lock of the data directory; what() names it.
class DirectoryInUse : public PlatformError {
public:
    using PlatformError::PlatformError;
};

}  // namespace telomira
