// The item file format of the data files: lines ended by CR LF, items
// separated by single commas, integers in plain decimal, texts in double
// quotes without escaping. Reading takes items back one at a time; reading
// past the last item, or an item that is not what is asked for, fails with
// ItemReadError, which each file's load turns into its recovery.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace telomira {

struct ItemReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ItemReader {
public:
    explicit ItemReader(std::string_view content) : content_(content) {}
    // A decimal number after leading blanks, within [minimum, maximum];
    // anything else fails.
    std::int64_t readNumber(std::int64_t minimum, std::int64_t maximum);
    // A quoted text (or, unquoted, the characters up to the item's end).
    std::string readText();
    // True when no item is left.
    bool atEnd() const;
    // Where reading stands (the form engine reads trailing numbers after
    // the field records).
    std::size_t position() const { return pos_; }

private:
    void skipBlanks();
    void skipItemEnd();

    std::string_view content_;
    std::size_t pos_ = 0;
};

class ItemWriter {
public:
    void number(std::int64_t value);
    void text(std::string_view value);
    void endLine();
    const std::string& content() const { return content_; }

private:
    void separate();

    std::string content_;
    bool lineStarted_ = false;
};

}  // namespace telomira
