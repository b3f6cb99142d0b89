// Parsing of the serial device string "COMn:baud,parity,data,stop".
// Strict: anything the port cannot be configured with is an error, so a bad
// setting brings the modem-not-responding dialog instead of a silent guess.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace telomira {

// The baud rates a device string may name.
inline constexpr std::array<long, 12> supportedBauds{110,  300,   600,   1200,  2400,   4800,
                                                     9600, 19200, 38400, 57600, 115200, 230400};

struct SerialConfig {
    int port = 2;  // 1 = COM1, 2 = COM2
    long baud = 1200;
    char parity = 'N';  // 'N', 'E' or 'O'
    int dataBits = 8;   // 5 to 8
    int stopBits = 1;   // 1 or 2
};

// Throws PlatformError naming what is wrong.
SerialConfig parseDeviceString(std::string_view deviceString);

}  // namespace telomira
