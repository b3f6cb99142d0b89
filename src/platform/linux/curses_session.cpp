#include "platform/linux/curses_session.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

std::string whyCursesDidNotStart() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') return "TERM is not set: the terminal's type, such as TERM=xterm-256color";
    // The description is a file: without a descriptor left to read it
    // with, curses takes the type for an unknown one.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return std::string("unknown terminal type \"") + type + "\"";
    }
    const int error = errno;
    rlimit limit{};
    if (error == EMFILE && ::getrlimit(RLIMIT_NOFILE, &limit) == 0)
        return "too many open files (ulimit -n is " + std::to_string(limit.rlim_cur) +
               ") to read the terminal's description";
    return std::string("cannot read the terminal's description: ") + std::strerror(error);
}

void clearTerminalOnce() {
    wclear(stdscr);
    wrefresh(stdscr);
}

void endCurses() { endwin(); }

void freeCurses(::screen* terminal) { delscreen(terminal); }

}  // namespace telomira
