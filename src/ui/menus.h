// The menu texts and the settings, log file and reminder menus that F2 to
// F4 of the main screen open. A menu runs by turns: each turn draws the
// menu, takes one key and runs what is behind it, and returns what must
// follow. app/ runs the turns (app/key_handlers.h), carrying out each
// turn's FollowUp before the next, until a turn closes the menu.
#pragma once

#include "ui/follow_up.h"

namespace telomira {

class Program;
struct State;

struct [[nodiscard]] MenuTurn {
    FollowUp followUp{};  // of the editor that ran, or the menu's own on closing
    // Runs once followUp is carried out and leaves its own: after the phone
    // numbers, the group modes and the chained pick-up modes editor.
    FollowUp (*then)(Program&) = nullptr;
    bool closed = false;  // ESC: back to the main screen
};

// The menu texts: main bar, settings, log file, reminder.
void fillMenuTexts(State& s);

// Before the first turn: keys typed on the main screen, which reads none (a
// stray ESC), would otherwise be the menu's first key and close it at once.
void openMenu(Program& p);
MenuTurn settingsMenuTurn(Program& p);
// Closing saves the settings (log path, mode and switch).
MenuTurn logFileMenuTurn(Program& p);
// Closing saves the reminders and the settings (the two switches).
MenuTurn reminderMenuTurn(Program& p);

}  // namespace telomira
