#include "store/item_file.h"

#include <limits>
#include <optional>

namespace telomira {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Larger than any 64-bit bound a caller can ask for, small enough that the
// next digit cannot overflow the accumulator.
constexpr std::uint64_t magnitudeCap = 10'000'000'000'000'000'000ULL;

// The signed value, or nothing when it does not fit in 64 bits.
std::optional<std::int64_t> signedValue(bool negative, std::uint64_t magnitude) {
    constexpr std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative) {
        if (magnitude > largest) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > largest + 1) return std::nullopt;
    if (magnitude == largest + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
}

}  // namespace

void ItemReader::requireItem(const char* expected) const {
    if (atEnd()) fail(pos_, expected);
}

void ItemReader::fail(std::size_t at, const char* problem) const {
    throw ItemReadError("item at byte " + std::to_string(at) + ": " + problem);
}

bool ItemReader::atItemEnd() const { return atEnd() || content_[pos_] == ',' || isLineEnd(content_[pos_]); }

void ItemReader::skipBlanks() {
    while (!atEnd() && isBlank(content_[pos_])) ++pos_;
}

// One comma or one line end (CR LF counts as one).
void ItemReader::skipTerminator() {
    if (atEnd()) return;
    char c = content_[pos_++];
    if (c == '\r' && !atEnd() && content_[pos_] == '\n') ++pos_;
}

void ItemReader::skipItemEnd() {
    while (!atItemEnd()) ++pos_;
    skipTerminator();
}

std::int64_t ItemReader::readNumber(std::int64_t minimum, std::int64_t maximum) {
    requireItem("no item left where a number was expected");
    const std::size_t start = pos_;
    skipBlanks();
    const bool negative = !atEnd() && content_[pos_] == '-';
    if (!atEnd() && (content_[pos_] == '-' || content_[pos_] == '+')) ++pos_;
    std::size_t digits = 0;
    std::uint64_t magnitude = 0;
    for (; !atEnd() && isDigit(content_[pos_]); ++pos_, ++digits) {
        if (magnitude < magnitudeCap) magnitude = magnitude * 10 + static_cast<unsigned>(content_[pos_] - '0');
    }
    // A fraction rounds to the nearest integer, a half to the even one.
    if (!atEnd() && content_[pos_] == '.') {
        ++pos_;
        int firstDecimal = -1;
        bool restNonZero = false;
        for (; !atEnd() && isDigit(content_[pos_]); ++pos_, ++digits) {
            const int digit = content_[pos_] - '0';
            if (firstDecimal < 0)
                firstDecimal = digit;
            else
                restNonZero = restNonZero || digit != 0;
        }
        const bool roundUp = firstDecimal > 5 || (firstDecimal == 5 && (restNonZero || magnitude % 2 == 1));
        if (roundUp && magnitude < magnitudeCap) ++magnitude;
    }
    skipBlanks();
    if (digits == 0 || !atItemEnd()) {
        pos_ = start;
        fail(start, "not a number");
    }
    const std::optional<std::int64_t> value = signedValue(negative, magnitude);
    if (!value || *value < minimum || *value > maximum) {
        pos_ = start;
        fail(start, "number out of range");
    }
    skipTerminator();
    return *value;
}

std::string ItemReader::readText() {
    requireItem("no item left where a text was expected");
    const std::size_t itemStart = pos_;
    skipBlanks();
    const bool quoted = !atEnd() && content_[pos_] == '"';
    const std::size_t start = quoted ? pos_ + 1 : pos_;
    pos_ = start;
    if (quoted)
        while (!atEnd() && content_[pos_] != '"' && !isLineEnd(content_[pos_])) ++pos_;
    else
        while (!atItemEnd()) ++pos_;
    if (pos_ - start > maxTextLength) {
        // No setting holds such a text: it is damage, and keeping it would
        // make every later save of the file too long to read back.
        pos_ = itemStart;
        throw ItemReadError("a text item longer than " + std::to_string(maxTextLength) + " characters");
    }
    std::string text(content_.substr(start, pos_ - start));
    if (quoted && !atEnd() && content_[pos_] == '"') {
        ++pos_;
        skipItemEnd();
    } else {
        skipTerminator();  // unquoted, or no closing quote: the text ended with its item or line
    }
    return text;
}

void ItemWriter::separate() {
    if (lineStarted_) content_ += ',';
    lineStarted_ = true;
}

void ItemWriter::number(std::int64_t value) {
    separate();
    content_ += std::to_string(value);
}

void ItemWriter::text(std::string_view value) {
    separate();
    content_ += '"';
    for (char c : value) content_ += c == '"' ? '\'' : isLineEnd(c) ? ' ' : c;
    content_ += '"';
}

void ItemWriter::endLine() {
    content_ += "\r\n";
    lineStarted_ = false;
}

}  // namespace telomira
