#include "app/key_handlers.h"

#include "app/carry_out.h"
#include "app/exit_sequence.h"
#include "core/program.h"
#include "ui/main_screen.h"
#include "ui/menus.h"
#include "ui/trap_handlers.h"

namespace telomira {
namespace {

// The menu's turns until one closes it, each one's effects carried out
// before the next is drawn; then the main screen again.
void runMenu(Program& p, MenuTurn (*turn)(Program&)) {
    openMenu(p);
    for (;;) {
        const MenuTurn done = turn(p);
        carryOut(p, done.followUp);
        if (done.then) carryOut(p, done.then(p));
        if (done.closed) break;
    }
    returnToMainScreen(p);
}

}  // namespace

void installTrapHandlers(Program& p) {
    installKeyTraps(p);
    p.keyTraps.setHandler(keyTrap::exit, [&p] { runExitSequence(p); });
    p.keyTraps.trapOn(keyTrap::exit);
}

void bindMenuBarKeys(Program& p) {
    KeyTraps& traps = p.keyTraps;
    traps.setHandler(keyTrap::about, [&p] { showAboutFromMenu(p); });
    traps.setHandler(keyTrap::settingsMenu, [&p] { runMenu(p, settingsMenuTurn); });
    traps.setHandler(keyTrap::logFileMenu, [&p] { runMenu(p, logFileMenuTurn); });
    traps.setHandler(keyTrap::reminderMenu, [&p] { runMenu(p, reminderMenuTurn); });
    traps.setHandler(keyTrap::simulatedCall, [&p] { p.s.simulateRequest = 1; });
}

}  // namespace telomira
