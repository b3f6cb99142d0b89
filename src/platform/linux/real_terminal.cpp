#include "platform/linux/real_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform_error.h"
#include "platform/linux/curses_session.h"
#include "platform/linux/real_curses.h"
#include "platform/linux/real_keys.h"
#include "platform/linux/real_signals.h"
#include "platform/linux/real_terminal_codes.h"
#include "platform/linux/terminal_utf8_question.h"

namespace telomira {
namespace {

// Long enough for an escape sequence from a remote terminal to arrive whole,
// short enough that ESC feels immediate.
constexpr int escapeDelayMs = 25;
// How long the end of the program waits for a terminal to take the last
// picture before it gives up on showing it.
constexpr int finalDeliveryMs = 2000;
// How long the start waits for the terminal to say whether it shows UTF-8
// (only where the locale does not say so); long enough for a remote one.
constexpr int utf8AnswerWaitMs = 1000;

std::string sizeText(int columns, int rows) { return std::to_string(columns) + "x" + std::to_string(rows); }

bool largeEnough(int columns, int rows) { return rows >= Screen::rows && columns >= Screen::columns; }

// A descriptor of the terminal of its own, so that its non-blocking mode
// does not reach the shell that shares standard output; nothing when the
// terminal's device cannot be opened again (it belongs to another user).
int openForWriting() {
    const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const char* name = ::ttyname(STDOUT_FILENO);
    int fd = name != nullptr ? ::open(name, flags) : -1;
    if (fd < 0) fd = ::open("/proc/self/fd/1", flags);
    return fd;
}

// The row below the last one that shows anything but blanks on black.
int rowBelowPicture(const Screen& screen) {
    for (int row = Screen::rows; row >= 1; --row)
        for (int column = 1; column <= Screen::columns; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (cell.ch != ' ' || (cell.attr & 0x70) != 0) return row + 1;
        }
    return 1;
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
        chooseColourDepth();
    } catch (...) {
        endCurses();
        closeCurses();
        throw;
    }
    defineMissingKeySequences();
    // Curses clears the terminal once; every later picture is the program's.
    clearTerminalOnce();
    openOutput();
    if (!utf8_) askForUtf8();
    sender_.emplace(terminalCodes(utf8_, depth_));
    sender_->attach(outFd_);
    sender_->painter().lastCellScrolls(lastCellScrolls_ && LINES == Screen::rows && COLS == Screen::columns);
    terminalRows_ = LINES;
}

// Without a descriptor of its own, standard output is made non-blocking for
// the run; curses' own writes at the end need it blocking again.
void RealTerminal::openOutput() {
    outFd_ = openForWriting();
    if (outFd_ >= 0) return;
    outFd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (outFd_ < 0) throw PlatformError(std::string("cannot write to the terminal: ") + std::strerror(errno), errno);
    sharedFlags_ = ::fcntl(outFd_, F_GETFL);
    ::fcntl(outFd_, F_SETFL, sharedFlags_ | O_NONBLOCK);
}

void RealTerminal::restoreSharedFlags() {
    if (sharedFlags_ < 0) return;
    ::fcntl(outFd_, F_SETFL, sharedFlags_);
    sharedFlags_ = -1;
}

// The locale is not UTF-8; the terminal may be all the same. One that
// does not answer keeps its line-drawing set, and the user is told at the
// end what to set, should the frames have shown as letters.
void RealTerminal::askForUtf8() {
    switch (askTerminalForUtf8(STDIN_FILENO, outFd_, utf8AnswerWaitMs)) {
    case TerminalText::utf8: utf8_ = true; break;
    case TerminalText::eightBit: break;
    case TerminalText::unknown:
        endNote_ = std::string("telomira: the locale's character set is ") + nl_langinfo(CODESET) +
                   ", not UTF-8, and the terminal did not say whether it shows UTF-8, so frames were "
                   "drawn with its line-drawing characters; if they showed as letters (lqqqk), start "
                   "telomira with LC_ALL=C.UTF-8\n";
        break;
    }
}

void RealTerminal::start() {
    shellModesSaved_ = ::tcgetattr(STDOUT_FILENO, &shellModes_) == 0;
    terminal_ = startCurses(escapeDelayMs);
    if (terminal_ == nullptr) throw PlatformError(whyCursesDidNotStart(), ENOTTY);
    lost_ = false;
    tooSmall_ = false;
    clearCode_ = capabilityText("clear");
    alternateScreen_ = !capabilityText("smcup").empty();
    lastCellScrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
}

void RealTerminal::checkCapable() const {
    if (!has_colors() || capabilityText("setaf").empty() || capabilityText("setab").empty())
        throw PlatformError("the terminal cannot show colours", ENOTSUP);
    if (capabilityText("cup").empty()) throw PlatformError("the terminal cannot move its cursor", ENOTSUP);
    if (!largeEnough(COLS, LINES))
        throw PlatformError("the terminal is " + sizeText(COLS, LINES) + "; 80x25 is needed", ERANGE);
}

void RealTerminal::chooseColourDepth() {
    const int colours = tigetnum("colors");
    if (colours >= 16)
        depth_ = ColourDepth::sixteen;
    else if (colours >= 8)
        depth_ = ColourDepth::eight;
    else
        throw PlatformError("the terminal has too few colours", ENOTSUP);
}

int RealTerminal::inputFd() const { return active() && !lost_ ? STDIN_FILENO : -1; }

void RealTerminal::present(const Screen& screen) {
    if (!active() || lost_) return;
    latest_ = screen;
    handleResize();
    sender_->present(screen);
    noteFailure();
}

void RealTerminal::writeWaiting() {
    if (!active() || lost_) return;
    sender_->writeWaiting();
    noteFailure();
}

// A terminal that refuses output (hung up) is gone: the program ends as on SIGHUP.
void RealTerminal::noteFailure() {
    if (!sender_->failed()) return;
    lost_ = true;
    signals_.requestStop(SIGHUP);
}

void RealTerminal::handleResize() {
    const bool signalled = signals_.takeResize();
    if (!signalled && !resizePending_) return;
    resizePending_ = false;
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    const int rows = size.ws_row, columns = size.ws_col;
    terminalRows_ = rows;
    sender_->painter().lastCellScrolls(lastCellScrolls_ && rows == Screen::rows && columns == Screen::columns);
    const bool small = !largeEnough(columns, rows);
    if (small)
        sender_->showNotice(sizeNotice(columns, rows));
    else if (tooSmall_)
        sender_->endNotice();
    else
        sender_->painter().forget();  // a terminal may have moved its lines about
    tooSmall_ = small;
}

// The notice on a cleared terminal, word by word, so that no word is cut at
// the edge of a narrow window.
std::string RealTerminal::sizeNotice(int columns, int rows) const {
    const TerminalCodes& codes = sender_->painter().codes();
    const std::string notice = "Telomira needs a terminal of at least 80x25; this one is " + sizeText(columns, rows) +
                               ". Monitoring goes on; enlarge the window to see the screen again.";
    std::string out = codes.reset + codes.clear;
    int row = -1, column = columns;
    std::size_t start = 0;
    while (start < notice.size()) {
        const std::size_t end = std::min(notice.find(' ', start), notice.size());
        const int length = static_cast<int>(end - start);
        if (column > 0 && column + 1 + length > columns) {
            if (++row >= rows) break;
            out += codes.moveTo(row, 0);
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out.append(notice, start, static_cast<std::size_t>(std::min(length, columns - column)));
        column += length;
        start = end + 1;
    }
    return out;
}

void RealTerminal::showPlainMessage(const std::vector<std::string>& lines) {
    // The terminal cannot show the screen, so the lines go to the plain
    // output, from the top left of a cleared screen (also where there is no
    // second screen that leaving curses would bring back), where they also
    // stay after the program has ended.
    if (active()) {
        endCurses();
        closeCurses();
    }
    std::string text = clearCode_;
    for (const std::string& line : lines) text += line + "\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void RealTerminal::finish(bool keepScreen) {
    if (!active()) return;
    const TerminalCodes& codes = sender_->painter().codes();
    sender_->send(codes.reset);
    if (lost_ || !sender_->deliver(finalDeliveryMs)) {
        restoreQuietly();
        sayEndNote();
        return;
    }
    const bool keep = keepScreen && latest_ && !tooSmall_ && sender_->painter().known();
    // Curses puts the cursor on the bottom row, brings back the normal
    // screen where the terminal has two, and restores the modes.
    restoreSharedFlags();
    endCurses();
    std::string last;
    if (keep) {
        // The picture stays where it was drawn, also on the normal screen,
        // with the cursor on the row below it: nothing scrolls.
        if (alternateScreen_) last += Painter(codes).repaint(*latest_);
        const int below = rowBelowPicture(*latest_);
        last += below <= terminalRows_ ? codes.moveTo(below - 1, 0) : codes.moveTo(terminalRows_ - 1, 0) + "\r\n";
    } else if (keepScreen && !alternateScreen_) {
        last += "\r\n";
    }
    last += codes.reset + codes.showCursor;
    sender_->send(last);
    sender_->deliver(finalDeliveryMs);
    closeCurses();
    sayEndNote();
}

void RealTerminal::sayEndNote() {
    if (endNote_.empty()) return;
    std::fputs(endNote_.c_str(), stderr);
    endNote_.clear();
}

// The terminal takes nothing (or is gone): curses' own last writes would
// block, so they go nowhere, and the terminal's modes are put back here.
void RealTerminal::restoreQuietly() {
    restoreSharedFlags();
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int saved = ::dup(STDOUT_FILENO);
    if (nowhere >= 0 && saved >= 0 && ::dup2(nowhere, STDOUT_FILENO) >= 0) {
        endCurses();
        ::dup2(saved, STDOUT_FILENO);
    }
    if (nowhere >= 0) ::close(nowhere);
    if (saved >= 0) ::close(saved);
    if (shellModesSaved_) ::tcsetattr(STDOUT_FILENO, TCSANOW, &shellModes_);
    closeCurses();
}

void RealTerminal::closeCurses() {
    if (!active()) return;
    restoreSharedFlags();
    freeCurses(terminal_);
    terminal_ = nullptr;
    sender_.reset();
    latest_.reset();
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
}

}  // namespace telomira
