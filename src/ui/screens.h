// The colour check, the title screen, the About box and the farewell window.
#pragma once

namespace telomira {

class Program;

// Selects 80x25 colour text; on a display that cannot show it, the
// colour-monitor message and the end of the program (ExitProgram, status 1).
void colourCheck(Program& p);
void showTitleScreen(Program& p);
// The About box (the caller waits for the key and redraws).
void showAboutBox(Program& p);
// The exit window: "Thank You for using Telomira!" centred on a cleared
// screen (the exit sequence, app/exit_sequence.h, draws it last). When the
// clean exit could not be recorded, one line above it says so.
inline constexpr const char* exitNotRecordedText =
    "The exit could not be saved: the next start may page a power failure";
void showFarewell(Program& p, bool exitRecorded = true);

}  // namespace telomira
