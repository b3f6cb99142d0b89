// The one way the real platform includes ncursesw: wide characters on, and
// no function-like macros (curses' erase(), clear(), move() ... would
// otherwise rewrite standard library calls of the same names).
//
// The rule: no curses output call outside start-up and the end. Curses
// starts the terminal (its modes, the key decoding), clears it once and
// gives it back at the end, all in curses_session.cpp; every picture in
// between is the program's own escape sequences, written without ever
// blocking (PictureSender). Elsewhere curses only reads keys and the
// terminal's capabilities. tests/layers/check_layers.py enforces it: only
// this header includes <curses.h>, and only curses_session.cpp calls curses
// output (refresh, clear, addstr, move, endwin ...).
#pragma once

#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS
#endif
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
