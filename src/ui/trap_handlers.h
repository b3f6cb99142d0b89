// What the key traps do for the whole run: the arrow keys store their
// direction for the forms, F10 ends the program at any time, and F1 to F5
// (bound by the menu bar) open the About box and the menus.
#pragma once

namespace telomira {

class Program;

// Start-up's trap set-up: the eight arrow-key definitions (traps 15-22),
// keys 23 and 24, F10 to the exit sequence; arrows and F10 switched on.
void installKeyTraps(Program& p);
// F1-F5 off (entering a menu) / on.
void functionKeyTrapsOff(Program& p);
void functionKeyTrapsOn(Program& p);

}  // namespace telomira
