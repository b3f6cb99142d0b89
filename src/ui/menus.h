// The main screen's menu bar, the key traps of the function and arrow keys,
// and the settings, log file and reminder menus.
#pragma once

namespace telomira {

class Program;
struct State;

// The menu texts: main bar, settings, log file, reminder.
void fillMenuTexts(State& s);
// Start-up's trap set-up: the eight arrow-key definitions (traps 15-22),
// keys 23 and 24, F10 to the exit sequence; arrows and F10 switched on.
void installKeyTraps(Program& p);
// Clears the screen, writes row 1, binds F1-F5 to their handlers and
// switches them on.
void drawMenuBar(Program& p);
// Menu bar, log panel and status, F1-F5 on again.
void returnToMainScreen(Program& p);
// F1-F5 off (entering a menu) / on.
void functionKeyTrapsOff(Program& p);
void functionKeyTrapsOn(Program& p);

void settingsMenu(Program& p);
void logFileMenu(Program& p);
void reminderMenu(Program& p);

}  // namespace telomira
