/*
 * Conversions between numbers and text, and the trimming, breaking and cleaning of texts. They
 * keep no state, and each returns a new value.
 */
#include "core/text_values.h"

#include <cmath>
#include <cstdlib>

namespace telomira {

// Collects the usable characters first and converts them at the end: "- 12.5.3" is gathered as
// "-12.5", since the second point stops the reading.
double numericValue(std::string_view text) {
    std::string number;
    bool digits = false, point = false, sign = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        // A sign counts only ahead of digits and point, so "5-3" gives 5.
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
    if (!digits) return 0.0;
    double value = std::strtod(number.c_str(), nullptr);
    // Digits too many for a double convert to infinity, which becomes 0 here.
    return std::isfinite(value) ? value : 0.0;
}

std::string signedText(std::int64_t value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string printForm(std::int64_t value) { return signedText(value) + " "; }

std::string trimRight(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// Shown "11520" with stored "115200" gives "115200"; shown "9600" is no beginning of it and is
// returned itself.
std::string keptOrShown(std::string_view shown, std::string_view stored) {
    const bool untouchedCut = stored.size() > shown.size() && stored.substr(0, shown.size()) == shown;
    return std::string(untouchedCut ? stored : shown);
}

std::string trim(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : trimRight(text.substr(start));
}

std::vector<std::string> breakIntoRows(std::string_view text, std::size_t width) {
    std::vector<std::string> rows;
    // Rows of no characters would never use up the text, and the loop would not end.
    if (width == 0) return rows;
    while (!text.empty()) {
        std::string_view row = text.substr(0, width);
        // A blank right after the row means its last word ends there. Otherwise the row goes back
        // to its last blank: "ab cdef" at width 5 gives "ab" and "cdef".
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

}  // namespace telomira
