/*
 * Small text helpers without shared state: reading and printing numbers, trimming and wrapping,
 * and making text from outside fit for one printable line. They work on bytes, so widths and cuts
 * count bytes; only printableText(), through utf8Length(), looks at whole UTF-8 characters.
 */
#include "core/text_values.h"

#include <cmath>
#include <cstdlib>

namespace telomira {

// Reads the number at the start of the text and stops at the first character that cannot belong to
// it. Blanks and tabs are skipped even between digits: "1 2" is 12, "-.5x" is -0.5, "abc" is 0.
double numericValue(std::string_view text) {
    std::string number;
    bool digits = false, point = false, sign = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if ((c == '-' || c == '+') && !sign && number.empty()) {
            sign = true;
            number += c;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    // A lone sign or point is no number.
    if (!digits) return 0.0;
    double value = std::strtod(number.c_str(), nullptr);
    // strtod gives infinity for a number too large for a double; that becomes 0 too.
    return std::isfinite(value) ? value : 0.0;
}

// The blank stands where a minus would: 5 gives " 5", -5 gives "-5".
std::string signedText(std::int64_t value) { return value < 0 ? std::to_string(value) : " " + std::to_string(value); }

std::string printForm(std::int64_t value) { return signedText(value) + " "; }

std::string trimRight(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string keptOrShown(std::string_view shown, std::string_view stored) {
    // The field showed only the front of a longer stored text: "SMITH" shown for "SMITH, JOHN"
    // keeps the stored text, while "SMYTH" replaces it.
    const bool untouchedCut = stored.size() > shown.size() && stored.substr(0, shown.size()) == shown;
    return std::string(untouchedCut ? stored : shown);
}

std::string trim(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : trimRight(text.substr(start));
}

std::vector<std::string> breakIntoRows(std::string_view text, std::size_t width) {
    std::vector<std::string> rows;
    // A width of 0 would take nothing off the text and loop for ever.
    if (width == 0) return rows;
    while (!text.empty()) {
        std::string_view row = text.substr(0, width);
        // The cut would fall inside a word, so go back to the last blank. At width 10 "call now
        // please" first gives "call now p", cut back to "call now", and then "please". A word
        // longer than the row is split at the width.
        if (text.size() > width && text[width] != ' ') {
            const std::size_t blank = row.rfind(' ');
            if (blank != std::string_view::npos && blank > 0) row = row.substr(0, blank);
        }
        text.remove_prefix(row.size());
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
        if (!row.empty()) rows.emplace_back(row);
    }
    return rows;
}

std::string controlsAsBlanks(std::string_view text) {
    std::string value(text);
    for (char& c : value)
        if (isControlCharacter(c)) c = ' ';
    return value;
}

namespace {

// The length of the UTF-8 character at the start of the text, 0 when it is
// not one (a stray byte, one cut short, an overlong or out-of-range form).
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong forms, and
    // 0xF5 upwards lies beyond U+10FFFF.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    // These second bytes would spell a value that fits in a shorter form: below U+0800 after 0xE0,
    // below U+10000 after 0xF0.
    const bool overlong = (lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xF0 && byte(1) < 0x90);
    const bool beyond = lead == 0xF4 && byte(1) >= 0x90;
    return overlong || beyond ? 0 : length;
}

}  // namespace

std::string printableText(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const std::size_t length = utf8Length(utf8);
        if (length == 0) {
            out += '?';
            utf8.remove_prefix(1);
            continue;
        }
        // U+0080 to U+009F are control characters too, coded as 0xC2 and a second byte below 0xA0.
        // That byte exists, since utf8Length() has checked the length.
        const bool c1 = static_cast<unsigned char>(utf8[0]) == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0;
        if (isControlCharacter(utf8[0]) || c1)
            out += ' ';
        else
            out.append(utf8.substr(0, length));
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace telomira
