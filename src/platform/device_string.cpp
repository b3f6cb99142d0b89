/*
 * Turns a device string into a SerialConfig by checking the port, cutting the rest at its commas
 * and then checking baud, parity, data bits and stop bits in that order. The first test that fails
 * ends the parse through reject, which throws, so a caller gets a fully checked config or none.
 * Letters must be upper case and blanks are not skipped.
 */
#include "platform/device_string.h"

#include <algorithm>
#include <cerrno>

#include "platform/platform_error.h"

namespace telomira {
namespace {

[[noreturn]] void reject(std::string_view deviceString, const std::string& why) {
    throw PlatformError("bad serial device string \"" + std::string(deviceString) + "\": " + why, EINVAL);
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

SerialConfig parseDeviceString(std::string_view deviceString) {
    SerialConfig config;
    // The size is tested first because indexes 3 and 4 and substr(5) need five characters. "COM1:"
    // passes here and is rejected later for its missing commas.
    if (deviceString.size() < 5 || deviceString.substr(0, 3) != "COM" || deviceString[4] != ':')
        reject(deviceString, "expected COM1: or COM2:");
    if (deviceString[3] != '1' && deviceString[3] != '2') reject(deviceString, "only COM1 and COM2 exist");
    config.port = deviceString[3] - '0';

    std::array<std::string_view, 4> parts;
    std::string_view rest = deviceString.substr(5);
    // For "COM2:1200,N,8,1" the first three rounds cut off "1200", "N" and "8"; the last takes "1"
    // and allows no further comma.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t comma = rest.find(',');
        if (i + 1 < parts.size()) {
            if (comma == std::string_view::npos) reject(deviceString, "expected baud,parity,data,stop");
            parts[i] = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        } else {
            if (comma != std::string_view::npos) reject(deviceString, "unexpected options after the stop bits");
            parts[i] = rest;
        }
    }

    // Six digits are enough for 230400 and keep std::stol within range.
    if (!allDigits(parts[0]) || parts[0].size() > 6) reject(deviceString, "baud rate must be a number");
    config.baud = std::stol(std::string(parts[0]));
    if (std::find(supportedBauds.begin(), supportedBauds.end(), config.baud) == supportedBauds.end())
        reject(deviceString, "unsupported baud rate " + std::string(parts[0]));

    if (parts[1].size() != 1 || (parts[1][0] != 'N' && parts[1][0] != 'E' && parts[1][0] != 'O'))
        reject(deviceString, "parity must be N, E or O");
    config.parity = parts[1][0];

    if (parts[2].size() != 1 || parts[2][0] < '5' || parts[2][0] > '8')
        reject(deviceString, "data bits must be 5 to 8");
    config.dataBits = parts[2][0] - '0';

    if (parts[3] != "1" && parts[3] != "2") reject(deviceString, "stop bits must be 1 or 2");
    config.stopBits = parts[3][0] - '0';
    return config;
}

}  // namespace telomira
