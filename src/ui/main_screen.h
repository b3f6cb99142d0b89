// The main screen: the menu bar on row 1 with the function keys that open
// the About box and the menus, the log panel on rows 2 to 7, and the status
// entries below it.
#pragma once

namespace telomira {

class Program;

// The loop entry's screen: the menu bar and the log panel in their colours.
void drawMainScreen(Program& p);
// Clears the screen, writes row 1 and switches F1-F5 on (app/ bound their
// handlers when the monitoring loop drew the main screen first).
void drawMenuBar(Program& p);
// The log panel on rows 2-7 and a cleared entry area.
void drawLogPanel(Program& p);
// Menu bar, log panel and status, F1-F5 on again.
void returnToMainScreen(Program& p);
// F1: the About box until a key, then the main screen again.
void showAboutFromMenu(Program& p);

}  // namespace telomira
