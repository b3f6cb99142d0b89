#include "core/state.h"

namespace telomira {

void resetToDefaults(State& s) { s = State{}; }

}  // namespace telomira
