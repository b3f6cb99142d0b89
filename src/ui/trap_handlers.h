// The key traps that ui/ owns for the whole run: the arrow keys store their
// direction for the forms. F1 to F5 (bound when the menu bar is drawn) and
// F10 run what app/ puts behind them (app/key_handlers.h), since a menu's
// editors and the exit leave effects that app/ carries out.
#pragma once

namespace telomira {

class Program;

// The traps of the function keys.
namespace keyTrap {
inline constexpr int about = 1, settingsMenu = 2, logFileMenu = 3, reminderMenu = 4, simulatedCall = 5;
inline constexpr int exit = 10;
}  // namespace keyTrap

// Start-up's trap set-up: the eight arrow-key definitions (traps 15-22),
// keys 23 and 24; arrows switched on.
void installKeyTraps(Program& p);
// F1-F5 off (entering a menu) / on.
void functionKeyTrapsOff(Program& p);
void functionKeyTrapsOn(Program& p);

}  // namespace telomira
