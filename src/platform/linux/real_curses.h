// The one way the real platform includes ncursesw: wide characters on, and
// no function-like macros (curses' erase(), clear(), move() ... would
// otherwise rewrite standard library calls of the same names).
#pragma once

#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS
#endif
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
