#include "core/caller_text.h"

#include "platform/cp437.h"

namespace telomira {
namespace {

// The lowest code point of an n-byte sequence: a smaller one in more bytes
// is an overlong form.
constexpr char32_t lowestOf[] = {0, 0, 0x80, 0x800, 0x10000};

bool isControl(char32_t point) { return point < 0x20 || (point >= 0x7F && point < 0xA0); }

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte begins; 0 for no lead byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// The code points of the text: its UTF-8 ones, or one per Latin-1 byte.
std::u32string codePoints(std::string_view text) {
    if (std::optional<std::u32string> utf8 = decodeUtf8(text)) return *utf8;
    std::u32string latin1;
    for (char c : text) latin1 += static_cast<char32_t>(static_cast<unsigned char>(c));
    return latin1;
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(lead);
        if (length == 0 || i + length > text.size()) return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (!isContinuation(byte)) return std::nullopt;
            point = (point << 6) | (byte & 0x3F);
        }
        if (point < lowestOf[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
        points += point;
        i += length;
    }
    return points;
}

std::string withoutControls(std::string_view text) {
    const bool utf8 = decodeUtf8(text).has_value();
    std::string kept;
    for (char32_t point : codePoints(text)) {
        if (isControl(point)) continue;
        if (utf8)
            appendUtf8(kept, point);
        else
            kept += static_cast<char>(point);
    }
    return kept;
}

std::string callerTextToUtf8(std::string_view text) {
    std::string out;
    for (char32_t point : codePoints(text)) appendUtf8(out, point);
    return out;
}

std::string callerTextToCp437(std::string_view text) {
    std::string out;
    for (char32_t point : codePoints(text)) {
        if (point < 0x80) {
            out += static_cast<char>(point);
            continue;
        }
        const auto cp437 = typedCharToCp437(point);
        out += cp437 ? static_cast<char>(*cp437) : '?';
    }
    return out;
}

}  // namespace telomira
