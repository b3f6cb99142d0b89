// What the function keys run, set by app/ because a menu's editors and the
// exit leave effects that only app/ carries out. A menu runs inside the key
// trap handler, that is inside whatever wait was going on; its turns come
// back here, and each turn's FollowUp is carried out before the next turn,
// so the order is the one the user sees: save, then the menu again.
#pragma once

namespace telomira {

class Station;

// Start-up's traps: ui's arrow keys, and F10 to the exit sequence.
void installTrapHandlers(Station& station);
// F1 the About box, F2-F4 the menus, F5 a simulated call. Bound when the
// monitoring loop draws the main screen (before that, F1-F5 do nothing).
void bindMenuBarKeys(Station& station);

}  // namespace telomira
