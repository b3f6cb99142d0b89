/*
 * Builds status row text for the call steps and picks the next switched-on number, reading the
 * program state but writing only its clock text and status.
 */
#include "calls/cycle_texts.h"

#include <algorithm>

#include "calls/line.h"
#include "core/setting_values.h"
#include "core/status.h"
#include "core/text_values.h"

namespace telomira {

std::string ringCountPadding(Long ringCount, int base) {
    Long tens = ringCount >= 0 ? ringCount / 10 : 0;
    // A count of 12 on base 4 has one ten and gets 3 blanks; a negative count is padded like one
    // below ten.
    return tens < base ? std::string(static_cast<std::size_t>(base - tens), ' ') : std::string();
}

std::string ringCountColumn(Long ringCount) { return ringCountPadding(ringCount, 4) + signedText(ringCount); }

void appendLabelledEntry(Line& line, Long callNumber, const std::string& label, const std::string& stateText) {
    State& s = line.s;
    s.clockText = formattedClock(line.clock);
    appendStatus(s, std::string(static_cast<std::size_t>(std::max<Int>(s.callNumberIndent, 0)), ' ') +
                        signedText(callNumber) + std::string(6, ' ') + s.clockText + ringCountPadding(s.ringCount, 3) +
                        label + std::string(5, ' ') + stateText);
}

Long nextSelectedNumber(const State& s, Long from) {
    // An out-of-range start becomes 0, so the search begins at entry 1. From 4 it visits 5, 1, 2,
    // 3, 4.
    Long start = from >= 1 && from <= 5 ? from : 0;
    for (Long step = 1; step <= 5; ++step) {
        Long entry = (start + step - 1) % 5 + 1;
        if (isOn(s.numberSelected[static_cast<std::size_t>(entry)])) return entry;
    }
    return 0;
}

}  // namespace telomira
