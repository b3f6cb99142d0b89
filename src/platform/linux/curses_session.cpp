/*
 * Starts curses, wipes the screen and ends curses again; stdscr, which the other calls rely on,
 * exists only once startCurses has succeeded.
 */
#include "platform/linux/curses_session.h"

#include <cstdio>

#include "platform/linux/real_curses.h"

namespace telomira {

::screen* startCurses(int escapeDelayMs) {
    ::screen* terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr) return nullptr;
    set_term(terminal);
    raw();
    noecho();
    // Without this curses turns the carriage return of Enter into a newline on input.
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(escapeDelayMs);
    return terminal;
}

void clearTerminalOnce() {
    wclear(stdscr);
    wrefresh(stdscr);
}

void endCurses() { endwin(); }

void freeCurses(::screen* terminal) { delscreen(terminal); }

}  // namespace telomira
