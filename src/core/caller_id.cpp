#include "core/caller_id.h"

#include <algorithm>

#include "core/text_values.h"

namespace telomira {
namespace {

enum class Field { date, time, number, name, message };

struct Tag {
    std::string_view text;
    Field field;
};

// DDN_NMBR is the dialable number some modems send in place of NMBR.
constexpr Tag tags[] = {{"DATE", Field::date},     {"TIME", Field::time}, {"NMBR", Field::number},
                        {"DDN_NMBR", Field::number}, {"NAME", Field::name}, {"MESG", Field::message}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code >= 32 && code != 127;
    });
}

// The two-digit number at pos of a four-digit text.
int pairAt(std::string_view text, std::size_t pos) { return (text[pos] - '0') * 10 + (text[pos + 1] - '0'); }

bool fourDigits(std::string_view text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), isDigit);
}

// "MMDD" and "HHMM" of a real date and time of day ("1220", "1310").
bool validDate(std::string_view text) {
    return fourDigits(text) && pairAt(text, 0) >= 1 && pairAt(text, 0) <= 12 && pairAt(text, 2) >= 1 &&
           pairAt(text, 2) <= 31;
}
bool validTime(std::string_view text) { return fourDigits(text) && pairAt(text, 0) <= 23 && pairAt(text, 2) <= 59; }

bool dialable(std::string_view text) {
    return std::any_of(text.begin(), text.end(), isDigit) &&
           text.find_first_not_of("0123456789*#+- ") == std::string_view::npos;
}

CallerId::Unavailable marker(std::string_view value) {
    if (value == "P") return CallerId::Unavailable::privateCaller;
    if (value == "O") return CallerId::Unavailable::outOfArea;
    return CallerId::Unavailable::no;
}

}  // namespace

bool addCallerIdLine(CallerId& id, std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string tag = trim(line.substr(0, equals));
    const std::string value = trim(line.substr(equals + 1));
    const auto* known = std::find_if(std::begin(tags), std::end(tags), [&](const Tag& t) { return t.text == tag; });
    if (known == std::end(tags) || value.empty() || !printable(value)) return false;

    const CallerId::Unavailable why = marker(value);
    switch (known->field) {
    case Field::date:
        if (!validDate(value)) return false;
        id.date = value;
        break;
    case Field::time:
        if (!validTime(value)) return false;
        id.time = value;
        break;
    case Field::number:
        if (why == CallerId::Unavailable::no && !dialable(value)) return false;
        id.number = why == CallerId::Unavailable::no ? value : std::string();
        id.numberUnavailable = why;
        break;
    case Field::name:
        id.name = why == CallerId::Unavailable::no ? value : std::string();
        id.nameUnavailable = why;
        break;
    case Field::message:
        id.message = value;
        break;
    }
    return true;
}

}  // namespace telomira
