// The item file format of the data files: lines ended by CR LF, items
// separated by single commas, integers in plain decimal, texts in double
// quotes without escaping. Reading takes items back one at a time; reading
// past the last item, or an item that is not what is asked for, fails with
// ItemReadError, which each file's load turns into its recovery.
//
// The reader accepts any bytes: CR LF, CR alone and LF alone all end a
// line, every successful read moves forward, and a failed read leaves the
// position where it was, so no input can make a caller loop or crash.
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
    // The longest text item accepted; a longer one is a read failure.
    static constexpr std::size_t maxTextLength = 1024;

    explicit ItemReader(std::string_view content) : content_(content) {}
    // A decimal number after leading blanks (a sign, digits, perhaps a
    // fraction: "30", "+30" and "30.0" are all 30), followed by nothing but
    // blanks up to the item's end; a fraction rounds to the nearest integer,
    // a half to the even one. The integer must lie within [minimum, maximum];
    // anything else fails.
    std::int64_t readNumber(std::int64_t minimum, std::int64_t maximum);
    // A quoted text: from the double quote to the next one or, when the
    // closing quote is missing, to the end of its line; the rest of the item
    // is skipped. Unquoted, the characters after leading blanks up to the
    // item's end.
    std::string readText();
    // True when no item is left.
    bool atEnd() const { return pos_ >= content_.size(); }
    // Where reading stands (the form engine reads trailing numbers after
    // the field records).
    std::size_t position() const { return pos_; }

private:
    void requireItem(const char* expected) const;
    [[noreturn]] void fail(std::size_t at, const char* problem) const;
    bool atItemEnd() const;
    void skipBlanks();
    void skipTerminator();
    void skipItemEnd();

    std::string_view content_;
    std::size_t pos_ = 0;
};

// Writes items in the same format. A text cannot hold a double quote or a
// line end (nothing is escaped); such characters are written as a single
// quote and a blank, so that the file keeps its layout and reads back.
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
