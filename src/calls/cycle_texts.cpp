#include "calls/cycle_texts.h"

#include "core/program.h"
#include "core/text_values.h"

namespace telomira {

std::string ringCountPadding(Long ringCount, int base) {
    Long tens = ringCount >= 0 ? ringCount / 10 : 0;
    return tens < base ? std::string(static_cast<std::size_t>(base - tens), ' ') : std::string();
}

std::string ringCountColumn(Long ringCount) { return ringCountPadding(ringCount, 4) + signedText(ringCount); }

Long nextSelectedNumber(const State& s, Long from) {
    Long start = from >= 1 && from <= 5 ? from : 0;
    for (Long step = 1; step <= 5; ++step) {
        Long entry = (start + step - 1) % 5 + 1;
        if (s.numberSelected[static_cast<std::size_t>(entry)] == 2) return entry;
    }
    return 0;
}

}  // namespace telomira
