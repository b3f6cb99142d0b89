#include "platform/linux/real_terminal.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform_error.h"
#include "platform/cp437.h"
#include "platform/linux/real_curses.h"
#include "platform/linux/real_keys.h"
#include "platform/linux/real_signals.h"

namespace telomira {
namespace {

// Long enough for an escape sequence from a remote terminal to arrive whole,
// short enough that ESC feels immediate.
constexpr int escapeDelayMs = 25;

std::string sizeText(int columns, int rows) { return std::to_string(columns) + "x" + std::to_string(rows); }

bool largeEnough() { return LINES >= Screen::rows && COLS >= Screen::columns; }

// A terminfo string, or nothing when the terminal lacks it.
const char* capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') return nullptr;
    return value;
}

// Leaving curses switches such a terminal back to its normal screen.
bool usesAlternateScreen() { return capability("rmcup") != nullptr; }

void putCapability(const char* value) {
    if (value != nullptr) std::fputs(value, stdout);
}

}  // namespace

void RealTerminal::setColourText80() {
    // A restart asks again; the terminal stays as it is (a terminal shrunk
    // meanwhile shows its notice and does not end the program).
    if (active()) return;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        throw PlatformError("80x25 colour text needs a terminal on standard input and output", ENOTTY);
    std::setlocale(LC_ALL, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    start();
    try {
        checkCapable();
        setUpColours();
    } catch (...) {
        endCurses(false);
        throw;
    }
    defineMissingKeySequences();
    wclear(stdscr);
    drawn_ = false;
}

void RealTerminal::start() {
    terminal_ = newterm(nullptr, stdout, stdin);
    if (terminal_ == nullptr) {
        const char* type = std::getenv("TERM");
        throw PlatformError(std::string("unknown terminal type \"") + (type ? type : "") + "\"", ENOTTY);
    }
    set_term(terminal_);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(escapeDelayMs);
    lost_ = false;
    tooSmall_ = false;
    cursorShown_ = -1;
}

void RealTerminal::checkCapable() const {
    if (!has_colors()) throw PlatformError("the terminal cannot show colours", ENOTSUP);
    if (!largeEnough())
        throw PlatformError("the terminal is " + sizeText(COLS, LINES) + "; 80x25 is needed", ERANGE);
}

void RealTerminal::setUpColours() {
    if (start_color() == ERR) throw PlatformError("the terminal cannot show colours", ENOTSUP);
    if (COLORS >= 16 && COLOR_PAIRS >= pairCount(ColourDepth::sixteen))
        depth_ = ColourDepth::sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= pairCount(ColourDepth::eight))
        depth_ = ColourDepth::eight;
    else
        throw PlatformError("the terminal has too few colours", ENOTSUP);
    // Pair 0 cannot be set; make it light grey on black like all the others.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int pair = 1; pair < pairCount(depth_); ++pair) {
        int foreground = 0, background = 0;
        pairColours(pair, depth_, foreground, background);
        init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
    }
}

int RealTerminal::inputFd() const { return active() && !lost_ ? STDIN_FILENO : -1; }

void RealTerminal::present(const Screen& screen) {
    if (!active()) return;
    handleResize();
    if (tooSmall_) return;
    for (int row = 1; row <= Screen::rows; ++row)
        for (int column = 1; column <= Screen::columns; ++column) {
            const Cell& cell = screen.cell(row, column);
            Cell& shown = last_[row - 1][column - 1];
            if (drawn_ && cell == shown) continue;
            drawCell(row, column, cell);
            shown = cell;
        }
    drawn_ = true;
    placeCursor(screen);
    if (screen.beepCount() != beeps_) {
        beeps_ = screen.beepCount();
        beep();
    }
    wrefresh(stdscr);
}

void RealTerminal::drawCell(int row, int column, const Cell& cell) {
    TerminalColour colour = terminalColourOf(cell.attr, depth_);
    attr_t attributes = colour.bold ? A_BOLD : A_NORMAL;
    if (utf8_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
        cchar_t wide;
        setcchar(&wide, text, attributes, static_cast<short>(colour.pair), nullptr);
        // The bottom right cell reports an error (the cursor cannot move on)
        // although the character is drawn.
        mvwadd_wch(stdscr, row - 1, column - 1, &wide);
    } else {
        char letter = cp437AcsLetter(cell.ch);
        chtype glyph = letter != 0 ? NCURSES_ACS(letter) : static_cast<unsigned char>(cp437Ascii(cell.ch));
        mvwaddch(stdscr, row - 1, column - 1, glyph | attributes | static_cast<chtype>(COLOR_PAIR(colour.pair)));
    }
}

void RealTerminal::placeCursor(const Screen& screen) {
    int row = std::clamp(screen.cursorRow(), 1, Screen::rows);
    int column = std::clamp(screen.cursorColumn(), 1, Screen::columns);
    wmove(stdscr, row - 1, column - 1);
    int shown = screen.cursorVisible() ? 1 : 0;
    if (shown != cursorShown_) {
        curs_set(shown);
        cursorShown_ = shown;
    }
}

void RealTerminal::handleResize() {
    bool signalled = signals_.takeResize();
    if (!signalled && !resizePending_) return;
    resizePending_ = false;
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    wclear(stdscr);
    drawn_ = false;
    tooSmall_ = !largeEnough();
    if (tooSmall_) showSizeNotice();
}

void RealTerminal::showSizeNotice() {
    std::string notice = "Telomira needs a terminal of at least 80x25; this one is " + sizeText(COLS, LINES) +
                         ". Monitoring goes on; enlarge the window to see the screen again.";
    wattrset(stdscr, A_NORMAL);
    // Word by word, so that no word is cut at the edge of a narrow window.
    int row = 0, column = 0;
    std::size_t start = 0;
    while (start < notice.size() && row < LINES) {
        std::size_t end = std::min(notice.find(' ', start), notice.size());
        int length = static_cast<int>(end - start);
        if (column > 0 && column + 1 + length > COLS) {
            ++row;
            column = 0;
        }
        if (row >= LINES) break;
        if (column > 0) ++column;
        mvwaddnstr(stdscr, row, column, notice.c_str() + start, std::min(length, COLS - column));
        column += length;
        start = end + 1;
    }
    wrefresh(stdscr);
}

void RealTerminal::showPlainMessage(const std::vector<std::string>& lines) {
    // The terminal cannot show the screen, so the lines go to the plain
    // output, where they also stay after the program has ended.
    endCurses(false);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void RealTerminal::finish(bool keepScreen) {
    if (!active()) return;
    bool reprint = keepScreen && drawn_ && !tooSmall_ && !lost_ && usesAlternateScreen();
    if (keepScreen && !reprint) {
        // The picture stays where it is; the cursor goes to the row below it.
        wmove(stdscr, std::min(LINES - 1, Screen::rows), 0);
        wrefresh(stdscr);
    }
    endCurses(reprint);
    if (keepScreen && !reprint) std::fputs("\n", stdout);
    std::fflush(stdout);
}

void RealTerminal::endCurses(bool reprint) {
    if (!active()) return;
    if (cursorShown_ == 0) curs_set(1);
    endwin();
    if (reprint) reprintPicture();
    delscreen(terminal_);
    terminal_ = nullptr;
    drawn_ = false;
}

// The last picture on the terminal's normal screen, row by row, so that it
// stays visible after the program has ended (the alternate screen that
// curses drew on is gone), with the cursor on the row below it.
void RealTerminal::reprintPicture() const {
    const char* foreground = capability("setaf");
    const char* background = capability("setab");
    const char* bold = capability("bold");
    const char* plain = capability("sgr0");
    for (const auto& row : last_) {
        int shownAttribute = -1;
        for (const Cell& cell : row) {
            if (cell.attr != shownAttribute && foreground != nullptr && background != nullptr) {
                TerminalColour colour = terminalColourOf(cell.attr, depth_);
                int fg = 0, bg = 0;
                pairColours(colour.pair, depth_, fg, bg);
                putCapability(plain);
                if (colour.bold) putCapability(bold);
                putCapability(tiparm(foreground, fg));
                putCapability(tiparm(background, bg));
                shownAttribute = cell.attr;
            }
            std::fputs(utf8_ ? cp437ToUtf8(cell.ch).c_str() : std::string(1, cp437Ascii(cell.ch)).c_str(), stdout);
        }
        putCapability(plain);
        std::fputs("\n", stdout);
    }
}

}  // namespace telomira
