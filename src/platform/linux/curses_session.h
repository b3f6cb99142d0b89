// The start-up and the end of curses on the terminal: the only place that
// calls curses output (see real_curses.h). Curses sets the terminal's
// modes up, decodes the keys and clears the terminal once; every picture
// after that is the program's own (PictureSender).
#pragma once

#include <string>

struct screen;

namespace telomira {

// Starts curses on standard input and output with the modes the program
// reads keys in (raw, no echo, keypad, no delay, the escape delay given);
// nothing when it cannot (see below).
::screen* startCurses(int escapeDelayMs);
// Why startCurses gave nothing, in a few words (a line of the
// colour-monitor message): TERM not set, no descriptor left to read the
// terminal's description with, or a terminal type curses does not know.
std::string whyCursesDidNotStart();
// Clears the terminal, the one picture curses paints.
void clearTerminalOnce();
// Gives the terminal back: the cursor to the bottom row, the normal screen
// where there are two, the shell's modes.
void endCurses();
// Frees what startCurses made; after endCurses.
void freeCurses(::screen* terminal);

}  // namespace telomira
