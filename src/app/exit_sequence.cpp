#include "app/exit_sequence.h"

#include <algorithm>

#include "app/carry_out.h"
#include "app/station.h"
#include "core/control.h"
#include "store/settings_file.h"
#include "ui/screens.h"

namespace telomira {

void runExitSequence(Station& station) {
    State& s = station.program.s;
    s.cleanExitFlag = 1;
    // Before start-up has read the settings, saving would overwrite the
    // user's file with the defaults.
    const bool saved = s.startupDone == 0 || carryOut(station, {.saveSettings = true});
    // A settings file unreadable at start-up is never written over, and the
    // next start, finding it so, pages no power failure.
    const auto& unreadable = s.unreadableDataFiles;
    const bool recorded =
        saved || std::find(unreadable.begin(), unreadable.end(), settingsFileName) != unreadable.end();
    station.line.modem.closeModemChannel();
    showFarewell(station.program, recorded);
    // The caller of the run shows this last picture and keeps it on the
    // display. A clean exit the file does not show (a full disk) is not one:
    // the next start will page a power failure.
    throw ExitProgram{recorded ? 0 : 1};
}

}  // namespace telomira
