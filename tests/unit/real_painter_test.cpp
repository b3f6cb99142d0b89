// The terminal painter and the sender that never blocks, with escape
// sequences made readable: "<r,c>" moves the cursor, "{attr}" sets the
// colours, "#" clears, "^" and "_" show and hide the cursor, "!" rings.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/linux/real_painter.h"
#include "platform/linux/real_picture_sender.h"

namespace telomira {
namespace {

TerminalCodes readableCodes() {
    TerminalCodes codes;
    codes.moveTo = [](int row, int column) {
        return "<" + std::to_string(row + 1) + "," + std::to_string(column + 1) + ">";
    };
    for (int i = 0; i < 256; ++i) {
        codes.attributes[i] = "{" + std::to_string(i) + "}";
        codes.glyphs[i] = std::string(1, static_cast<char>(i));
    }
    codes.reset = "{}";
    codes.clear = "#";
    codes.showCursor = "^";
    codes.hideCursor = "_";
    codes.bell = "!";
    return codes;
}

// What a terminal shows after the readable bytes: the grid and the cursor.
// "[" and "]" switch insert mode on and off (a glyph then pushes the rest
// of its row right), "@" inserts one blank at the cursor; a glyph written
// into the last cell otherwise marks the terminal scrolled.
struct ReadableTerminal {
    std::string cells = std::string(Screen::rows * Screen::columns, '?');
    int row = 0, column = 0;
    bool inserting = false, scrolled = false;

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '<') {
                const std::size_t comma = bytes.find(',', i), end = bytes.find('>', i);
                row = std::stoi(bytes.substr(i + 1, comma - i - 1)) - 1;
                column = std::stoi(bytes.substr(comma + 1, end - comma - 1)) - 1;
                i = end;
            } else if (c == '{') {
                i = bytes.find('}', i);
            } else if (c == '#') {
                cells.assign(cells.size(), ' ');
            } else if (c == '[' || c == ']') {
                inserting = c == '[';
            } else if (c == '@') {
                const auto at = static_cast<std::size_t>(row * Screen::columns + column);
                cells.insert(at, 1, ' ');
                cells.erase(static_cast<std::size_t>((row + 1) * Screen::columns), 1);
            } else if (c != '^' && c != '_' && c != '!') {
                const auto at = static_cast<std::size_t>(row * Screen::columns + column);
                if (inserting && column < Screen::columns) {
                    const std::size_t rowEnd = static_cast<std::size_t>((row + 1) * Screen::columns);
                    cells.insert(at, 1, c);
                    cells.erase(rowEnd, 1);
                } else if (column < Screen::columns) {
                    cells[at] = c;
                    scrolled |= row == Screen::rows - 1 && column == Screen::columns - 1;
                }
                ++column;
            }
        }
    }
    std::string text(int r) const {
        return cells.substr(static_cast<std::size_t>((r - 1) * Screen::columns), Screen::columns);
    }
};

// Every cell but the last holds c, in colours that change from cell to
// cell, so that a frame is some 10 KB, more than the slow terminal holds.
Screen filled(char c) {
    Screen screen;
    screen.setColours(Colour::yellow, Colour::blue);
    screen.clearWindow();
    for (int r = 1; r <= Screen::rows; ++r)
        for (int column = 1; column <= Screen::columns - (r == Screen::rows ? 1 : 0); ++column) {
            screen.moveCursor(r, column);
            screen.setColours(column % 2 == 0 ? Colour::yellow : Colour::lightCyan, Colour::blue);
            screen.writeText(std::string(1, c));
        }
    screen.setColours(Colour::yellow, Colour::blue);
    return screen;
}

TEST(Painter, TheFirstFrameClearsAndPaintsEveryCellThenOnlyChangesFollow) {
    Painter painter(readableCodes());
    Screen screen = filled('a');
    screen.moveCursor(3, 4);
    ReadableTerminal terminal;
    const std::string first = painter.frame(screen);
    EXPECT_EQ(first.substr(0, 12), "{7}#<1,1>{27");  // default colours, cleared, then the cells
    terminal.feed(first);
    EXPECT_EQ(terminal.text(1), std::string(80, 'a'));
    EXPECT_EQ(terminal.text(25), std::string(79, 'a') + " ");

    // Nothing changed: not even the cursor moves.
    EXPECT_EQ(painter.frame(screen), "");

    screen.moveCursor(5, 10);
    screen.setColours(Colour::lightCyan, Colour::blue);
    screen.writeText("x");
    screen.setColours(Colour::yellow, Colour::blue);
    screen.writeText("y");
    screen.setColours(Colour::white, Colour::blue);
    screen.writeText("z");
    screen.moveCursor(1, 1);
    // The colours are switched only where they change from cell to cell.
    EXPECT_EQ(painter.frame(screen), "<5,10>{27}x{30}y{31}z<1,1>");

    screen.showCursor(false);
    screen.beep();
    screen.beep();
    EXPECT_EQ(painter.frame(screen), "_!");  // two beeps of one picture ring once
}

// Without a way to hide it, the hidden cursor waits on the last cell that
// shows a blank, moved there and nothing written; shown, it goes back.
TEST(Painter, ACursorTheTerminalCannotHideWaitsOnABlank) {
    TerminalCodes codes = readableCodes();
    codes.hideCursor.clear();
    codes.showCursor.clear();
    Painter painter(codes);
    Screen screen = filled('a');  // all but the last cell
    screen.moveCursor(3, 4);
    painter.frame(screen);
    screen.showCursor(false);
    EXPECT_EQ(painter.frame(screen), "<25,80>");
    screen.moveCursor(25, 80);
    screen.writeText("z");
    screen.moveCursor(12, 40);
    screen.writeText(" ");
    screen.moveCursor(3, 4);
    EXPECT_EQ(painter.frame(screen), "<12,40> <25,80>z<12,40>");
    screen.showCursor(true);
    EXPECT_EQ(painter.frame(screen), "<3,4>");
}

TEST(Painter, ARowIsPaintedUpToItsLastColumnAndTheCursorIsPlacedAfresh) {
    Painter painter(readableCodes());
    Screen screen = filled('a');
    painter.frame(screen);
    screen.moveCursor(2, 80);
    screen.writeText("b");
    screen.moveCursor(3, 1);
    screen.writeText("c");
    screen.moveCursor(9, 9);
    // After column 80 the terminal may or may not have wrapped: row 3 gets a move of its own.
    EXPECT_EQ(painter.frame(screen), "<2,80>b<3,1>c<9,9>");
}

TEST(Painter, ATerminalThatScrollsOnItsLastCellAndCannotInsertKeepsIt) {
    Painter painter(readableCodes());
    painter.lastCellScrolls(true);
    Screen screen = filled('a');
    screen.moveCursor(25, 80);
    screen.writeText("z");
    ReadableTerminal terminal;
    terminal.feed(painter.frame(screen));
    EXPECT_EQ(terminal.text(25), std::string(79, 'a') + " ");
}

// A terminal that can insert gets its last cell all the same, without a
// write into it: the glyph goes one column early and the one of that
// column is inserted before it, each in its own colours.
TEST(Painter, ATerminalThatScrollsOnItsLastCellGetsItByInsertion) {
    TerminalCodes codes = readableCodes();
    codes.insertBefore = "[";
    codes.insertAfter = "]";
    Painter painter(codes);
    painter.lastCellScrolls(true);
    Screen screen = filled('a');
    ReadableTerminal terminal;
    terminal.feed(painter.frame(screen));
    EXPECT_EQ(terminal.text(25), std::string(79, 'a') + " ");
    screen.setColours(Colour::yellow, Colour::blue);
    screen.moveCursor(25, 80);
    screen.writeText("z");
    screen.moveCursor(1, 1);
    const std::string bytes = painter.frame(screen);
    const int attribute = screen.cell(25, 80).attr, before = screen.cell(25, 79).attr;
    EXPECT_EQ(bytes, "<25,79>{" + std::to_string(attribute) + "}z<25,79>{" + std::to_string(before) + "}[a]<1,1>");
    terminal.feed(bytes);
    EXPECT_EQ(terminal.text(25), std::string(79, 'a') + "z");
    EXPECT_FALSE(terminal.scrolled);
    // Unchanged, it is left alone; insert-character alone does as well.
    EXPECT_EQ(painter.frame(screen), "");
    codes.insertBefore = "@";
    codes.insertAfter.clear();
    Painter single(codes);
    single.lastCellScrolls(true);
    ReadableTerminal other;
    other.feed(single.frame(screen));
    EXPECT_EQ(other.text(25).substr(78), "az");
    EXPECT_FALSE(other.scrolled);
}

TEST(Painter, ForgettingRepaintsEverythingOnACleanTerminal) {
    Painter painter(readableCodes());
    Screen screen = filled('a');
    painter.frame(screen);
    painter.forget();
    ReadableTerminal terminal;
    terminal.feed(painter.frame(screen));
    for (int r = 1; r < 25; ++r) EXPECT_EQ(terminal.text(r), std::string(80, 'a')) << r;
    // The whole picture alone, for the terminal's normal screen at the end.
    const std::string again = painter.repaint(screen);
    EXPECT_EQ(again.front(), '{');
    EXPECT_EQ(again.find('^'), std::string::npos);
}

// A pipe the test reads when it wants to: a terminal that stops reading.
struct SlowTerminal {
    int readFd = -1, writeFd = -1;
    SlowTerminal() {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        readFd = fds[0];
        writeFd = fds[1];
        ::fcntl(writeFd, F_SETPIPE_SZ, 4096);
    }
    ~SlowTerminal() {
        ::close(readFd);
        if (writeFd >= 0) ::close(writeFd);
    }
    std::string drain() {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(readFd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }
    // Reads as the sender writes until it has nothing left to send.
    std::string readAll(PictureSender& sender) {
        std::string bytes = drain();
        for (int round = 0; round < 1000 && sender.busy(); ++round) {
            sender.writeWaiting();
            bytes += drain();
        }
        return bytes;
    }
};

TEST(PictureSender, AStalledTerminalGetsOnlyTheNewestPictureOnceItReadsAgain) {
    SlowTerminal slow;
    PictureSender sender(readableCodes());
    sender.attach(slow.writeFd);
    sender.present(filled('a'));
    EXPECT_TRUE(sender.busy());
    sender.present(filled('b'));  // never sent: a newer one comes first
    Screen newest = filled('c');
    newest.moveCursor(7, 8);
    sender.present(newest);

    ReadableTerminal terminal;
    const std::string seen = slow.readAll(sender);
    EXPECT_FALSE(sender.busy());
    terminal.feed(seen);
    for (int r = 1; r < 25; ++r) EXPECT_EQ(terminal.text(r), std::string(80, 'c')) << r;
    EXPECT_EQ(terminal.row, 6);
    EXPECT_EQ(terminal.column, 7);
    EXPECT_EQ(seen.find('b'), std::string::npos);
}

TEST(PictureSender, ANoticeReplacesThePicturesUntilItEnds) {
    SlowTerminal slow;
    PictureSender sender(readableCodes());
    sender.attach(slow.writeFd);
    sender.present(filled('a'));
    slow.readAll(sender);
    sender.showNotice("#too small");
    sender.present(filled('b'));
    EXPECT_EQ(slow.readAll(sender), "#too small");
    sender.endNotice();  // the kept picture comes whole
    ReadableTerminal terminal;
    const std::string seen = slow.readAll(sender);
    terminal.feed(seen);
    EXPECT_EQ(terminal.text(1), std::string(80, 'b'));
    EXPECT_EQ(seen.substr(0, 4), "{7}#");
}

TEST(PictureSender, ATerminalThatIsGoneIsNotWrittenToAgain) {
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    {
        SlowTerminal slow;
        PictureSender sender(readableCodes());
        sender.attach(slow.writeFd);
        ::close(slow.readFd);
        slow.readFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        sender.present(filled('a'));
        EXPECT_TRUE(sender.failed());
        EXPECT_FALSE(sender.busy());
        EXPECT_FALSE(sender.writeWaiting());
        EXPECT_FALSE(sender.deliver(10));
    }
    std::signal(SIGPIPE, previous);
}

TEST(PictureSender, DeliverWaitsForTheTerminalAndGivesUpOnOneThatReadsNothing) {
    SlowTerminal slow;
    PictureSender sender(readableCodes());
    sender.attach(slow.writeFd);
    sender.present(filled('a'));
    EXPECT_FALSE(sender.deliver(50));  // nobody reads
    slow.drain();
    sender.send("{}^");
    std::string seen;
    for (int round = 0; round < 100 && !sender.deliver(0); ++round) seen += slow.drain();
    seen += slow.drain();
    EXPECT_EQ(seen.substr(seen.size() - 3), "{}^");
}

}  // namespace
}  // namespace telomira
