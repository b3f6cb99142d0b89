// The user's own end of a run, F10 (or ESC in the not-responding dialog).
#pragma once

namespace telomira {

class Station;

// The clean-exit mark saved (only once start-up has read the settings), the
// port closed, and the farewell window left on the display; ends with
// ExitProgram.
[[noreturn]] void runExitSequence(Station& station);

}  // namespace telomira
