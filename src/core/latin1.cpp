#include "core/latin1.h"

#include "platform/cp437.h"

namespace telomira {
namespace {

// The text with each byte of the upper half given its other form; ASCII
// stays as it is.
template <class UpperHalf>
std::string converted(std::string_view text, UpperHalf upperHalf) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            out += upperHalf(byte);
    }
    return out;
}

}  // namespace

std::string latin1ToUtf8(std::string_view text) {
    return converted(text, [](unsigned char byte) {
        return std::string{static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
    });
}

std::string latin1ToCp437(std::string_view text) {
    return converted(text, [](unsigned char byte) {
        const auto cp437 = typedCharToCp437(static_cast<char32_t>(byte));
        return std::string(1, cp437 ? static_cast<char>(*cp437) : '?');
    });
}

}  // namespace telomira
