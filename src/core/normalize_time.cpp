/*
 * Brings a clock text to 12-hour form in place: first the AM or PM ending, then the hour, then the
 * width. The order matters, since the correction for hour 0 counts six characters from the end and
 * so needs the ending and its blank already there.
 */
#include "core/normalize_time.h"

#include <cmath>
#include <cstdio>

#include "core/text_values.h"

namespace telomira {
namespace {

// The decimal text of a number with its sign position, as the clock texts
// expect (" 2"); a fractional value keeps its fraction (" 2.5", "-.5").
std::string numberText(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return signedText(static_cast<long long>(value));
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.7g", std::fabs(value));
    std::string text = digits;
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    return (value < 0 ? "-" : " ") + text;
}

std::string right(const std::string& text, std::size_t n) {
    return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string fromThird(const std::string& text) { return text.size() > 2 ? text.substr(2) : std::string(); }

}  // namespace

void normalizeTime(std::string& text) {
    if (!text.empty()) {
        char last = text.back();
        if (last == 'a' || last == 'p' || last == 'A' || last == 'P') text += 'm';
    }
    if (text.size() >= 2) {
        std::string tail = text.substr(text.size() - 2);
        if (tail == "pm" || tail == "Pm") text.replace(text.size() - 2, 2, "PM");
        if (tail == "am" || tail == "Am") text.replace(text.size() - 2, 2, "AM");
    }
    if (text.empty() || text.back() != 'M') {
        double value = numericValue(text);
        // The last three characters are taken as the colon and minutes: "14:05" becomes " 2:05
        // PM". "12:30" becomes " 0:30 PM" here, and the check for an hour below 1 restores the 12.
        if (value > 11)
            text = numberText(value - 12) + right(text, 3) + " PM";
        else
            text += " AM";
    } else if (text.size() >= 3 && text[text.size() - 3] != ' ') {
        text.insert(text.size() - 2, " ");
    }
    double value = numericValue(text);
    // Catches an hour beyond 12 that came with its own ending: "13:05 PM" becomes " 1:05 PM".
    if (value > 12) text = numberText(value - 12) + fromThird(text);
    // Hour 0 reads as 12, so "0:15 AM" becomes "12:15 AM".
    if (numericValue(text) < 1) text = "12" + right(text, 6);
    std::size_t lead = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '0')) ++lead;
    text.erase(0, lead);
    if (text.size() < 8) text.insert(0, " ");
}

}  // namespace telomira
