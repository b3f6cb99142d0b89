// The menu texts and the settings, log file and reminder menus that F2 to
// F4 of the main screen open.
#pragma once

namespace telomira {

class Program;
struct State;

// The menu texts: main bar, settings, log file, reminder.
void fillMenuTexts(State& s);

void settingsMenu(Program& p);
void logFileMenu(Program& p);
void reminderMenu(Program& p);

}  // namespace telomira
