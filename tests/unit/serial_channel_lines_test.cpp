// A line from the modem is one item however it arrives: whole up to the
// channel's bound, cut there when longer, and never read as more lines than
// the modem sent.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/serial_channel.h"
#include "unit/text_device.h"

namespace telomira {
namespace {

constexpr std::size_t bound = SerialChannel::maxItemLength;

// An item as a failure message can show it: long ones by their start,
// their end and their length.
std::string shown(const std::string& item) {
    if (item.size() <= 40) return item;
    return item.substr(0, 20) + "..." + item.substr(item.size() - 12) + " (" + std::to_string(item.size()) + ")";
}

// The items the channel gives for the bytes, arriving in pieces of
// `piece` bytes, each piece read out as far as it goes; an item that ended
// at a comma is joined by the rest of its line.
std::vector<std::string> itemsOf(const std::string& bytes, std::size_t piece) {
    TextDevice device;
    SerialChannel channel{device};
    channel.openSerial("COM2:1200,N,8,1");
    std::vector<std::string> items;
    std::optional<std::string> beforeComma;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        device.give(bytes.substr(at, piece));
        channel.pump(static_cast<std::int64_t>(at));
        for (;;) {
            std::optional<std::string> item = beforeComma ? channel.takeRestOfLine(false) : channel.takeItem(false);
            if (!item) break;
            if (beforeComma) {
                items.push_back(shown(*beforeComma + "," + *item));
                beforeComma.reset();
            } else if (channel.lastItemEnd() == SerialChannel::ItemEnd::comma) {
                beforeComma = item;
            } else {
                items.push_back(shown(*item));
            }
        }
    }
    return items;
}

TEST(SerialChannelLines, ALineIsOneItemUpToTheBoundAndACutOneNeverReadsAsNewLines) {
    const std::string name3000 = "NAME=" + std::string(300, 'A') + "NMBR=5559999" + std::string(2683, 'B');
    const std::string overBound = "NAME=" + std::string(bound, 'A') + "NMBR=5559999" + std::string(5000, 'B');
    const std::string commaThenOverBound = "NAME=DOE," + std::string(bound + 100, 'C') + ",NMBR=5559999";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"a caller-ID line of 3,000 bytes",
         "\r\n" + name3000 + "\r\nNMBR=5551234\r\n2\r",
         {shown(name3000), "NMBR=5551234", "2"}},
        {"a line of exactly the bound", std::string(bound, 'A') + "\r2\r", {shown(std::string(bound, 'A')), "2"}},
        {"a longer line: cut at the bound, its rest dropped to its end",
         overBound + "\r\n2\r",
         {shown(overBound.substr(0, bound)), "2"}},
        {"a rest of line after a comma longer than the bound",
         commaThenOverBound + "\r\n2\r",
         {shown("NAME=DOE," + std::string(bound, 'C')), "2"}},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{700}, c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
            EXPECT_EQ(itemsOf(c.bytes, piece), c.items);
        }
    }
}

TEST(SerialChannelLines, TheDroppedRestOfALineTakesNoRoomWhileItComes) {
    TextDevice device;
    SerialChannel channel{device};
    channel.openSerial("COM2:1200,N,8,1");
    device.give(std::string(bound + 1, 'x'));
    channel.pump(0);
    EXPECT_EQ(channel.takeItem(false)->size(), bound);
    EXPECT_EQ(channel.lastItemEnd(), SerialChannel::ItemEnd::cut);
    // Far more than the buffer holds, none of it kept, the line after it whole.
    for (int i = 0; i < 100; ++i) {
        device.give(std::string(4096, 'y'));
        channel.pump(1);
        EXPECT_FALSE(channel.serialInputWaiting());
    }
    device.give("y\r\n2\r");
    channel.pump(2);
    EXPECT_EQ(channel.takeItem(false), "2");
    EXPECT_EQ(channel.droppedBytes(), 0u);
}

}  // namespace
}  // namespace telomira
