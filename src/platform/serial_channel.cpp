/*
 * Turns the raw bytes of the modem device into items and lines. pump() appends what the device has
 * to buffer_, and the reading operations take items off its front. Bytes leave the buffer only
 * through dropFront, which keeps droppedFront_ and arrivals_ in step with it. A device failure
 * closes the device and stays in failure_; the item operations throw it only once the buffer is
 * empty, while serialWrite throws it at once.
 */
#include "platform/serial_channel.h"

#include <cerrno>

namespace telomira {

void SerialChannel::openSerial(const std::string& deviceString) {
    if (device_.isOpen()) throw PlatformError("the modem channel is already open", EBUSY);
    dropFront(buffer_.size());
    droppingCutLine_ = false;
    failure_.reset();
    device_.open(deviceString);
}

void SerialChannel::closeSerial() {
    device_.close();
    dropFront(buffer_.size());
    droppingCutLine_ = false;
    failure_.reset();
}

void SerialChannel::raiseFailure() {
    // The kept failure is tested first because the device is closed along with it, and EBADF would
    // hide the cause. Throwing does not clear it: it comes back until the channel is opened again
    // or closed.
    if (failure_) throw *failure_;
    if (!device_.isOpen()) throw PlatformError("the modem channel is not open", EBADF);
}

void SerialChannel::serialWrite(std::string_view bytes) {
    raiseFailure();
    try {
        device_.write(bytes);
    } catch (const PlatformError& e) {
        failure_ = e;
        device_.close();
        throw;
    }
}

bool SerialChannel::pump(std::int64_t nowMs) {
    if (failure_ || !device_.isOpen()) return false;
    char chunk[4096];
    bool arrived = false;
    try {
        for (;;) {
            std::size_t n = device_.read(chunk, sizeof chunk);
            if (n == 0) break;
            arrived = true;
            lastReceiveMs_ = nowMs;
            // With 65000 bytes buffered and n = 4096, room is 536: 536 bytes are kept and 3560
            // count as dropped.
            std::size_t room = bufferLimit > buffer_.size() ? bufferLimit - buffer_.size() : 0;
            std::size_t kept = n < room ? n : room;
            // The run is noted before the append, while the buffer's end is still the position of
            // its first new byte.
            if (kept > 0 && (arrivals_.empty() || arrivals_.back().ms != nowMs))
                arrivals_.push_back({droppedFront_ + buffer_.size(), nowMs});
            buffer_.append(chunk, kept);
            dropped_ += n - kept;
            // A cut line's rest takes no room while it keeps coming.
            dropRestOfCutLine();
        }
    } catch (const PlatformError& e) {
        failure_ = e;
        device_.close();
        arrived = true;
    }
    return arrived;
}

void SerialChannel::dropRestOfCutLine() {
    if (!droppingCutLine_) return;
    const std::size_t end = buffer_.find('\r');
    dropFront(end == std::string::npos ? buffer_.size() : end + 1);
    droppingCutLine_ = end == std::string::npos;
}

void SerialChannel::skipLineEnds() {
    dropRestOfCutLine();
    std::size_t i = 0;
    while (i < buffer_.size() && (buffer_[i] == ' ' || buffer_[i] == '\r' || buffer_[i] == '\n')) ++i;
    dropFront(i);
}

void SerialChannel::dropFront(std::size_t n) {
    buffer_.erase(0, n);
    droppedFront_ += n;
    // With runs at positions 0 and 10, once 10 bytes are gone the second covers the front, so the
    // first goes. The last run stays as long as a byte is left.
    while (!arrivals_.empty() && (buffer_.empty() || (arrivals_.size() > 1 && arrivals_[1].position <= droppedFront_)))
        arrivals_.pop_front();
}

std::optional<std::int64_t> SerialChannel::nextItemArrivalMs() {
    skipLineEnds();
    if (buffer_.empty()) return std::nullopt;
    return arrivals_.front().ms;
}

bool SerialChannel::serialInputWaiting() {
    skipLineEnds();
    if (!buffer_.empty()) return true;
    raiseFailure();
    return false;
}

std::optional<std::string> SerialChannel::takeItem(bool acceptPartial) {
    skipLineEnds();
    if (buffer_.empty()) {
        raiseFailure();
        return std::nullopt;
    }
    return takeThrough(buffer_.find_first_of(",\r"), acceptPartial);
}

std::optional<std::string> SerialChannel::takeRestOfLine(bool acceptPartial) {
    if (buffer_.empty()) {
        raiseFailure();
        if (!acceptPartial) return std::nullopt;
        lastItemEnd_ = ItemEnd::unended;
        return std::string();
    }
    return takeThrough(buffer_.find('\r'), acceptPartial);
}

std::optional<std::string> SerialChannel::takeThrough(std::size_t end, bool acceptPartial) {
    // The terminator may stand at index 4096, right after an item of full length. At index 0 the
    // item is empty: takeItem reads "A,,B" and a carriage return as "A", "" and "B".
    if (end != std::string::npos && end <= maxItemLength) {
        std::string item = buffer_.substr(0, end);
        lastItemEnd_ = buffer_[end] == ',' ? ItemEnd::comma : ItemEnd::lineEnd;
        dropFront(end + 1);
        return item;
    }
    if (end == std::string::npos && buffer_.size() <= maxItemLength) {
        // Still arriving.
        if (!acceptPartial) return std::nullopt;
        std::string item = buffer_;
        dropFront(buffer_.size());
        lastItemEnd_ = ItemEnd::unended;
        return item;
    }
    // Longer than any modem's line: one item all the same, its rest dropped.
    std::string item = buffer_.substr(0, maxItemLength);
    dropFront(maxItemLength);
    lastItemEnd_ = ItemEnd::cut;
    // Set before the call, which does nothing without it.
    droppingCutLine_ = true;
    dropRestOfCutLine();
    return item;
}

}  // namespace telomira
