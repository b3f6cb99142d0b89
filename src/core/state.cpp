/*
 * Resets the State and derives its begin-dial delay from two texts.
 */
#include "core/state.h"

#include <algorithm>
#include <cmath>

#include "core/text_values.h"

namespace telomira {

void resetToDefaults(State& s) { s = State{}; }

Long beginDialDelayOf(const State& s) {
    double seconds = numericValue(s.beginDialMinutes) * 60.0 + numericValue(s.beginDialSeconds);
    // "1" and "45" give 105; the clamp keeps the cast within Long.
    return static_cast<Long>(std::clamp(std::round(seconds), 0.0, 2147483647.0));
}

}  // namespace telomira
