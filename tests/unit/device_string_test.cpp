/*
 * Runs device strings such as "COM2:1200,N,8,1" through the parser and checks each resulting
 * setting, or that the string is refused with a PlatformError. The accepted strings cover both
 * ports, the three parities, 5 to 8 data bits and both stop bit counts. The refused ones mostly
 * differ from a good string in one place, so each shows a single rule.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/device_string.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

struct GoodString {
    const char* text;
    int port;
    long baud;
    char parity;
    int dataBits;
    int stopBits;
};

TEST(DeviceString, AcceptsEverySettingThePortCanTake) {
    const GoodString cases[] = {
        {"COM2:1200,N,8,1", 2, 1200, 'N', 8, 1},   {"COM1:9600,E,7,2", 1, 9600, 'E', 7, 2},
        {"COM2:110,O,5,1", 2, 110, 'O', 5, 1},     {"COM1:230400,N,6,2", 1, 230400, 'N', 6, 2},
        {"COM2:19200,N,8,1", 2, 19200, 'N', 8, 1}, {"COM1:300,E,8,1", 1, 300, 'E', 8, 1},
    };
    for (const GoodString& c : cases) {
        SCOPED_TRACE(c.text);
        SerialConfig config = parseDeviceString(c.text);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.baud, c.baud);
        EXPECT_EQ(config.parity, c.parity);
        EXPECT_EQ(config.dataBits, c.dataBits);
        EXPECT_EQ(config.stopBits, c.stopBits);
    }
}

TEST(DeviceString, RejectsWhatThePortCannotBeSetTo) {
    // The match is strict: small letters, a blank before the speed, a trailing comma and a
    // carriage return are all refused. Speeds come from a fixed set, so 1201 fails although 1200
    // is good.
    const char* cases[] = {
        "",
        "COM2:",
        "COM2",
        "COM3:1200,N,8,1",
        "COM0:1200,N,8,1",
        "COM12:1200,N,8,1",
        "com2:1200,N,8,1",
        "LPT1:1200,N,8,1",
        "COM2;1200,N,8,1",
        "COM2:1200,N,8",
        "COM2:1200,N",
        "COM2:1200,N,8,1,RS",
        "COM2:1200,N,8,1,",
        "COM2:1201,N,8,1",
        "COM2:0,N,8,1",
        "COM2:-1200,N,8,1",
        "COM2:9999999,N,8,1",
        "COM2:abc,N,8,1",
        "COM2:,N,8,1",
        "COM2: 1200,N,8,1",
        "COM2:1200,X,8,1",
        "COM2:1200,NN,8,1",
        "COM2:1200,,8,1",
        "COM2:1200,N,9,1",
        "COM2:1200,N,4,1",
        "COM2:1200,N,88,1",
        "COM2:1200,N,8,0",
        "COM2:1200,N,8,3",
        "COM2:1200,N,8,1.5",
        "COM2:1200,N,8,1\r",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            parseDeviceString(text);
            // Notes the failure without leaving the loop, so the remaining strings are still
            // tried.
            ADD_FAILURE() << "accepted";
        } catch (const PlatformError& error) {
            // The type alone is not enough; the message must also name the device string as the
            // cause.
            EXPECT_NE(std::string(error.what()).find("bad serial device string"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace telomira
