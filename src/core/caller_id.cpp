#include "core/caller_id.h"

#include <algorithm>

#include "core/caller_text.h"
#include "core/text_values.h"

namespace telomira {
namespace {

enum class Field { date, time, number, name, message };

struct Tag {
    std::string_view text;
    Field field;
};

// DDN_NMBR is the dialable number some modems send in place of NMBR.
constexpr Tag tags[] = {{"DATE", Field::date},       {"TIME", Field::time}, {"NMBR", Field::number},
                        {"DDN_NMBR", Field::number}, {"NAME", Field::name}, {"MESG", Field::message}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isTagCharacter(char c) { return (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_'; }

// The tag of a caller-ID line (the line already without noise), or nothing.
std::string_view tagOf(std::string_view line) {
    // The result is a view into the line, so the line's text must outlive it. "NMBR = 5551234"
    // gives "NMBR"; "RING" has no equals sign and gives nothing.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    const std::size_t end = std::find_if_not(line.begin() + start, line.end(), isTagCharacter) - line.begin();
    const std::size_t equals = line.find_first_not_of(' ', end);
    if (end == start || equals == std::string_view::npos || line[equals] != '=') return {};
    return line.substr(start, end - start);
}

// The two-digit number at pos of a four-digit text.
int pairAt(std::string_view text, std::size_t pos) { return (text[pos] - '0') * 10 + (text[pos + 1] - '0'); }

bool fourDigits(std::string_view text) { return text.size() == 4 && std::all_of(text.begin(), text.end(), isDigit); }

// "MMDD" and "HHMM" of a real date and time of day ("1220", "1310").
bool validDate(std::string_view text) {
    // The length test comes first because pairAt reads two characters without checking bounds.
    return fourDigits(text) && pairAt(text, 0) >= 1 && pairAt(text, 0) <= 12 && pairAt(text, 2) >= 1 &&
           pairAt(text, 2) <= 31;
}
bool validTime(std::string_view text) { return fourDigits(text) && pairAt(text, 0) <= 23 && pairAt(text, 2) <= 59; }

// The number without the signs it is written with ("(555) 123-4567");
// empty when what is left is not a number.
std::string cleanNumber(std::string_view value) {
    std::string number;
    std::copy_if(value.begin(), value.end(), std::back_inserter(number),
                 [](char c) { return std::string_view(" -.()/").find(c) == std::string_view::npos; });
    // "(555) 123-4567" becomes "5551234567". A lone "*" has no digit and "555CALL" has letters, so
    // both come back empty.
    const bool dialable = std::any_of(number.begin(), number.end(), isDigit) &&
                          number.find_first_not_of("0123456789*#+") == std::string::npos;
    return dialable ? number : std::string();
}

CallerId::Unavailable marker(std::string_view value) {
    if (value == "P") return CallerId::Unavailable::privateCaller;
    if (value == "O") return CallerId::Unavailable::outOfArea;
    return CallerId::Unavailable::no;
}

void useValue(CallerId& id, Field field, const std::string& value) {
    const CallerId::Unavailable why = marker(value);
    switch (field) {
    case Field::date:
        if (validDate(value)) id.date = value;
        break;
    case Field::time:
        if (validTime(value)) id.time = value;
        break;
    case Field::number:
        if (why != CallerId::Unavailable::no) {
            id.number.clear();
            id.numberUnavailable = why;
        } else if (std::string number = cleanNumber(value); !number.empty()) {
            id.number = std::move(number);
            id.numberUnavailable = why;
        }
        break;
    case Field::name:
        id.name = why == CallerId::Unavailable::no ? value : std::string();
        id.nameUnavailable = why;
        break;
    case Field::message: id.message = value; break;
    }
}

}  // namespace

bool isCallerIdLine(std::string_view line) { return !tagOf(withoutControls(line)).empty(); }

bool addCallerIdLine(CallerId& id, std::string_view line) {
    const std::string clean = withoutControls(line);
    const std::string_view tag = tagOf(clean);
    if (tag.empty()) return false;
    const std::string value = trim(std::string_view(clean).substr(clean.find('=') + 1));
    const auto* known = std::find_if(std::begin(tags), std::end(tags), [&](const Tag& t) { return t.text == tag; });
    if (known != std::end(tags) && !value.empty() && value != "<NONE>") useValue(id, known->field, value);
    return true;
}

}  // namespace telomira
