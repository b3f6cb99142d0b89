// A serial device that hands out the text given to it, as much as is asked
// for at a time, for the tests of the modem channel.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace telomira {

class TextDevice : public SerialDevice {
public:
    explicit TextDevice(std::string text = {}) : text_(std::move(text)) {}
    // More text for the channel's next read.
    void give(std::string_view text) { text_ += text; }
    void open(const std::string&) override { open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void write(std::string_view) override {}
    std::size_t read(char* buffer, std::size_t max) override {
        const std::size_t n = text_.copy(buffer, max);
        text_.erase(0, n);
        return n;
    }
    std::string path() const override { return "text"; }
    bool awaitingDevice() const override { return false; }

private:
    std::string text_;
    bool open_ = false;
};

}  // namespace telomira
