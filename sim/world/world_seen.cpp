// What the judge reads of a run: the program's events, taken out of their
// JSON lines, and the pages the dial lines carried to the pagers.
#include <string>

#include "sim/world/world_judge.h"

namespace telomira::world::oracle {
namespace {

// The value of a key of a flat JSON object: a string (unescaped) or a number.
std::optional<std::string> jsonValue(const std::string& line, const std::string& key) {
    // The key is matched with both its quotes and the colon, no blank between, so a search for
    // call passes over "caller":.
    const std::string marker = "\"" + key + "\":";
    std::size_t at = line.find(marker);
    if (at == std::string::npos) return std::nullopt;
    at += marker.size();
    // A value with no opening quote is taken as text up to the next comma or brace: "rings":3}
    // gives "3". With neither, it runs to the end of the line.
    if (at < line.size() && line[at] != '"') return line.substr(at, line.find_first_of(",}", at) - at);
    std::string value;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            value += line[at];
        } else if (++at < line.size() && line[at] == 'u') {
            value += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
            at += 4;
        } else if (at < line.size()) {
            value += line[at];
        }
    }
    return value;
}

}  // namespace

SeenEvent parseEvent(const TimedLine& line) {
    SeenEvent e;
    e.ms = line.ms;
    e.name = jsonValue(line.text, "event").value_or("");
    e.caller = jsonValue(line.text, "caller").value_or("");
    e.dialled = jsonValue(line.text, "dialled").value_or("");
    e.result = jsonValue(line.text, "result").value_or("");
    e.decision = jsonValue(line.text, "decision").value_or("");
    // An absent number leaves the field as SeenEvent set it; text that is no number makes stol
    // throw.
    if (auto call = jsonValue(line.text, "call")) e.call = std::stol(*call);
    if (auto rings = jsonValue(line.text, "rings")) e.rings = std::stol(*rings);
    if (auto waiting = jsonValue(line.text, "waiting")) e.waiting = std::stol(*waiting);
    return e;
}

// For ATDT5550100@1*5550123*7*3#; the number is 5550100 and the digits, cut at the semicolon and
// freed of the closing #, split into four parts: caller 5550123, rings 3.
std::optional<Page> pageOf(const std::string& line) {
    const std::size_t at = line.find('@');
    if (!line.starts_with("ATDT") || at == std::string::npos) return std::nullopt;
    Page page;
    page.number = line.substr(4, at - 4);
    std::string digits = line.substr(at + 1, line.find(';', at) - at - 1);
    if (digits.ends_with('#')) digits.pop_back();
    if (digits.find('*') == std::string::npos) {
        page.digits = digits;
        return page;
    }
    std::vector<std::string> parts;
    // Empty parts are kept, since the caller is recognised by the count of parts: 1**3 makes
    // three, so no caller is set.
    for (std::size_t from = 0;;) {
        const std::size_t star = digits.find('*', from);
        parts.push_back(digits.substr(from, star - from));
        if (star == std::string::npos) break;
        from = star + 1;
    }
    page.call = true;
    if (parts.size() == 4) page.caller = parts[1];
    try {
        page.rings = std::stol(parts.back());
    } catch (const std::exception&) {
        // A last part that does not start as a number is marked by -1 rather than ending the
        // judging.
        page.rings = -1;
    }
    return page;
}

// The own number is tested before the 800 prefix, so it stays own even if it begins with 800.
CallerKind kindOfCaller(const std::string& text) {
    if (text == "Private") return CallerKind::withheld;
    if (text == "Out of Area") return CallerKind::outOfArea;
    if (text == ownNumber) return CallerKind::own;
    if (text.empty()) return CallerKind::none;
    return text.starts_with("800") ? CallerKind::tollFree : CallerKind::number;
}

bool isGiveUp(const SeenEvent& e) {
    return e.name == "page-failed" &&
           (e.result.starts_with("Giving Up after") || e.result == overADay || e.result == "No Numbers Selected");
}

}  // namespace telomira::world::oracle
