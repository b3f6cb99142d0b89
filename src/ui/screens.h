// The colour check, the title screen, the About box and the exit sequence.
#pragma once

namespace telomira {

class Program;

// Selects 80x25 colour text; on a display that cannot show it, the
// colour-monitor message and the end of the program (ExitProgram, status 1).
void colourCheck(Program& p);
void showTitleScreen(Program& p);
// The About box (the caller waits for the key and redraws).
void showAboutBox(Program& p);
// The exit: clean-exit mark, settings saved when start-up had finished,
// files and the port closed, the exit window; ends with ExitProgram.
[[noreturn]] void runExitSequence(Program& p);

}  // namespace telomira
