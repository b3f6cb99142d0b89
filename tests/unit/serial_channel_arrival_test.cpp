// The modem channel remembers when each item came: the time pump() took in
// its first byte, whatever was skipped before it, however it was cut, and
// however late it is read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/serial_channel.h"
#include "unit/text_device.h"

namespace telomira {
namespace {

struct ChannelArrival : ::testing::Test {
    TextDevice device;
    SerialChannel channel{device};
    void SetUp() override { channel.openSerial("COM2:1200,N,8,1"); }
    void arrive(const std::string& bytes, std::int64_t ms) {
        device.give(bytes);
        channel.pump(ms);
    }
    // The arrival of the next item, then the item.
    std::pair<std::optional<std::int64_t>, std::optional<std::string>> next() {
        const auto came = channel.nextItemArrivalMs();
        return {came, channel.takeItem(false)};
    }
};

TEST_F(ChannelArrival, EachItemKeepsTheTimeItsFirstByteCame) {
    EXPECT_EQ(channel.nextItemArrivalMs(), std::nullopt);
    arrive("2\r", 100);
    arrive("\r\n2\r", 200);  // the line ends before it are no part of it
    arrive("2", 300);
    arrive(",5\r", 400);  // ends the item of 300, and the next begins at 400
    using Next = std::pair<std::optional<std::int64_t>, std::optional<std::string>>;
    EXPECT_EQ(next(), (Next{100, "2"}));
    EXPECT_EQ(next(), (Next{200, "2"}));
    EXPECT_EQ(next(), (Next{300, "2"}));
    EXPECT_EQ(next(), (Next{400, "5"}));
    EXPECT_EQ(channel.nextItemArrivalMs(), std::nullopt);
}

TEST_F(ChannelArrival, ACutItemKeepsTheTimeItsLineBeganAndClosingForgetsAll) {
    arrive(std::string(SerialChannel::maxItemLength + 10, 'x'), 100);
    arrive("x\r2\r", 200);
    EXPECT_EQ(channel.nextItemArrivalMs(), 100);
    EXPECT_EQ(channel.takeItem(false)->size(), SerialChannel::maxItemLength);
    EXPECT_EQ(channel.nextItemArrivalMs(), 200) << "the rest of the cut line is dropped";

    channel.closeSerial();
    channel.openSerial("COM2:1200,N,8,1");
    EXPECT_EQ(channel.nextItemArrivalMs(), std::nullopt);
    arrive("2\r", 300);
    EXPECT_EQ(channel.nextItemArrivalMs(), 300);
}

}  // namespace
}  // namespace telomira
