// The modem-control lines of an open serial port: the carrier (DCD) the
// modem reports and the DTR line the program holds up. A pseudo-terminal
// has no such lines (the requests fail with ENOTTY or EINVAL): that reads
// as "no lines", never as an error.
#pragma once

#include <optional>

namespace telomira {

// Whether DCD is up; nothing when the port reports no modem-control lines.
std::optional<bool> carrierOn(int fd);
// Raises or drops DTR; false when the port has no modem-control lines.
bool setDtr(int fd, bool on);

}  // namespace telomira
