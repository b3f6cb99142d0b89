// The program's one modem channel on top of the raw serial device: the
// operations openSerial, closeSerial, serialWrite, serialInputWaiting and
// item reading. Received bytes are moved into a bounded buffer by pump(), so
// a waiting program never spins on unread input; a device failure seen by
// pump() is kept and raised by the next channel operation.
//
// Items: leading blanks and empty line ends (CR, LF) are skipped; an item
// ends at a comma or a carriage return. An item is whole up to
// maxItemLength, more than any modem sends on a line; a longer one is cut
// there and the rest of its line is dropped as it arrives, so an endless line
// cannot grow memory and no piece of a line is ever read as a line of its
// own. A text line whose value holds commas (a caller's name) is read as its
// first item and then the rest of its line.
//
// Every byte keeps the time pump() took it in, so an item read late (behind
// a menu left open) still says when it came.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/platform_error.h"

namespace telomira {

class SerialChannel {
public:
    // How the last item taken ended; `cut`: at maxItemLength, the rest of
    // its line dropped.
    enum class ItemEnd { comma, lineEnd, unended, cut };

    static constexpr std::size_t maxItemLength = 4096;
    static constexpr std::size_t bufferLimit = 64 * 1024;

    explicit SerialChannel(SerialDevice& device) : device_(device) {}

    // Throws PlatformError when the string is not accepted, the device
    // cannot be opened, or the channel is already open.
    void openSerial(const std::string& deviceString);
    // Closes the channel and forgets what was received; harmless when closed.
    void closeSerial();
    bool isOpen() const { return device_.isOpen(); }
    // The device the last open named, and whether that open failed waiting
    // for the device opened before (see SerialDevice).
    std::string devicePath() const { return device_.path(); }
    bool awaitingDevice() const { return device_.awaitingDevice(); }
    void serialWrite(std::string_view bytes);
    // Moves waiting bytes from the device into the buffer; never throws.
    // True when anything new arrived (bytes, or a device failure).
    bool pump(std::int64_t nowMs);
    // True when an item has begun to arrive (skippable bytes are dropped).
    // Throws the failure that pump() saw, or when the channel is closed.
    bool serialInputWaiting();
    // A complete item when one is buffered; with acceptPartial also the
    // characters of an item still missing its terminator. Throws as above.
    std::optional<std::string> takeItem(bool acceptPartial);
    ItemEnd lastItemEnd() const { return lastItemEnd_; }
    // After an item that ended at a comma: the characters up to the next
    // carriage return, which is taken too; nothing is skipped, blanks and
    // commas stay. Without a carriage return yet: nothing, or with
    // acceptPartial what has arrived. Cut at maxItemLength like an item.
    // Throws as above.
    std::optional<std::string> takeRestOfLine(bool acceptPartial);
    // When the item waiting next began to arrive (the time pump() took in
    // its first byte); nothing when none waits. Never throws.
    std::optional<std::int64_t> nextItemArrivalMs();
    // Monotonic time of the last byte received.
    std::int64_t lastReceiveMs() const { return lastReceiveMs_; }
    // Bytes dropped because the buffer was full (a babbling device).
    std::uint64_t droppedBytes() const { return dropped_; }

private:
    void raiseFailure();
    void skipLineEnds();
    // Drops what has arrived of the line an item was cut from, up to and
    // with its carriage return.
    void dropRestOfCutLine();
    // The buffer up to the terminator at `end`, which is taken too; past
    // maxItemLength a cut item; without a terminator yet, nothing or
    // (acceptPartial) all there is.
    std::optional<std::string> takeThrough(std::size_t end, bool acceptPartial);
    // Removes n bytes from the front of the buffer, and the arrival times
    // that only they had.
    void dropFront(std::size_t n);

    // A run of bytes taken in by one pump(): the stream position of its
    // first byte (bytes ever taken away from the buffer count too) and when.
    struct Arrival {
        std::uint64_t position;
        std::int64_t ms;
    };

    SerialDevice& device_;
    std::string buffer_;
    std::uint64_t droppedFront_ = 0;  // stream position of buffer_[0]
    std::deque<Arrival> arrivals_;    // oldest first; the first covers buffer_[0]
    std::optional<PlatformError> failure_;
    std::int64_t lastReceiveMs_ = 0;
    std::uint64_t dropped_ = 0;
    ItemEnd lastItemEnd_ = ItemEnd::unended;
    bool droppingCutLine_ = false;  // the rest of a cut line is still to come
};

}  // namespace telomira
