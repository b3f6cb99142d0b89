/*
 * Resets the state, copies a page out of it and back, and works out the begin-dial delay. Keeping
 * and restoring run through the same pairs of member pointers in opposite directions.
 */
#include "core/state.h"

#include <algorithm>
#include <cmath>

#include "core/text_values.h"

namespace telomira {

void resetToDefaults(State& s) { s = State{}; }

namespace {

// Each field of a kept page beside the state variable it is kept from, in
// one list, so that keeping and restoring cannot drift apart.
template <class Visit>
void forEachPageField(Visit visit) {
    visit(&PageAfterFault::callCount, &State::callCount);
    visit(&PageAfterFault::totalRings, &State::totalRings);
    visit(&PageAfterFault::ringCount, &State::ringCount);
    visit(&PageAfterFault::callTime, &State::callTime);
    visit(&PageAfterFault::reminderToSend, &State::reminderToSend);
    visit(&PageAfterFault::messageDigits, &State::messageDigits);
    visit(&PageAfterFault::simulateRequest, &State::simulateRequest);
    visit(&PageAfterFault::callerId, &State::callerId);
    visit(&PageAfterFault::currentNumber, &State::currentNumber);
}

}  // namespace

PageAfterFault keptPageOf(const State& s) {
    PageAfterFault page;
    forEachPageField([&](auto field, auto variable) { page.*field = s.*variable; });
    return page;
}

void restorePage(State& s, const PageAfterFault& page) {
    forEachPageField([&](auto field, auto variable) { s.*variable = page.*field; });
    // Both texts are derived from counts and not kept in the page, so they are rebuilt after the
    // loop has put the counts back.
    s.callNumberText = std::to_string(s.callCount);
    s.totalRingsText = std::to_string(s.totalRings);
}

Long beginDialDelayOf(const State& s) {
    double seconds = numericValue(s.beginDialMinutes) * 60.0 + numericValue(s.beginDialSeconds);
    // "1" and "45" give 105. The clamp comes before the cast because a double outside the range of
    // Long has no defined conversion; a negative sum becomes 0.
    return static_cast<Long>(std::clamp(std::round(seconds), 0.0, 2147483647.0));
}

}  // namespace telomira
