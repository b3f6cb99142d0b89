#include "app/key_handlers.h"

#include "app/carry_out.h"
#include "app/exit_sequence.h"
#include "app/station.h"
#include "core/status.h"
#include "ui/main_screen.h"
#include "ui/menus.h"
#include "ui/trap_handlers.h"

namespace telomira {
namespace {

// A menu or the About box runs over the watch, which stands still until it
// closes: left without a key for the idle limit, it closes as with ESC, and
// the status panel says so. The limit holds until the handler is left, also
// when the program restarts or ends from inside.
class OverTheWatch {
public:
    explicit OverTheWatch(Program& p) : p_(p) { p_.armIdleClose(); }
    ~OverTheWatch() { p_.disarmIdleClose(); }
    OverTheWatch(const OverTheWatch&) = delete;
    OverTheWatch& operator=(const OverTheWatch&) = delete;

    // After the main screen is back.
    void reportIdleClose() {
        if (!p_.disarmIdleClose()) return;
        addIndentedNotice(p_.s, "Menu left 5 minutes without a key: closed as with ESC");
    }

private:
    Program& p_;
};

// The menu's turns until one closes it, each one's effects carried out
// before the next is drawn; then the main screen again.
void runMenu(Station& station, MenuTurn (*turn)(Program&)) {
    Program& p = station.program;
    OverTheWatch watch(p);
    openMenu(p);
    for (;;) {
        const MenuTurn done = turn(p);
        carryOut(station, done.followUp);
        if (done.then) carryOut(station, done.then(p));
        if (done.closed) break;
    }
    returnToMainScreen(p);
    watch.reportIdleClose();
}

void showAbout(Program& p) {
    OverTheWatch watch(p);
    showAboutFromMenu(p);
    watch.reportIdleClose();
}

}  // namespace

void installTrapHandlers(Station& station) {
    Program& p = station.program;
    installKeyTraps(p);
    p.keyTraps.setHandler(keyTrap::exit, [&station] { runExitSequence(station); });
    p.keyTraps.trapOn(keyTrap::exit);
}

void bindMenuBarKeys(Station& station) {
    Program& p = station.program;
    KeyTraps& traps = p.keyTraps;
    traps.setHandler(keyTrap::about, [&p] { showAbout(p); });
    traps.setHandler(keyTrap::settingsMenu, [&station] { runMenu(station, settingsMenuTurn); });
    traps.setHandler(keyTrap::logFileMenu, [&station] { runMenu(station, logFileMenuTurn); });
    traps.setHandler(keyTrap::reminderMenu, [&station] { runMenu(station, reminderMenuTurn); });
    traps.setHandler(keyTrap::simulatedCall, [&p] { p.s.simulateRequest = 1; });
}

}  // namespace telomira
