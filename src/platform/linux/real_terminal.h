// The Linux terminal as the program's display, through ncursesw. The 80x25
// picture is drawn at the top left; each present() sends only the cells
// that changed since the last one. A terminal shrunk below 80x25 while the
// program runs shows a notice instead (monitoring goes on) and gets the
// whole picture back once it is large enough again.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/linux/real_colours.h"
#include "platform/screen.h"

struct screen;

namespace telomira {

class RealSignals;

class RealTerminal : public Display {
public:
    explicit RealTerminal(RealSignals& signals) : signals_(signals) {}
    ~RealTerminal() override { finish(false); }
    RealTerminal(const RealTerminal&) = delete;
    RealTerminal& operator=(const RealTerminal&) = delete;

    void setColourText80() override;
    void present(const Screen& screen) override;
    void showPlainMessage(const std::vector<std::string>& lines) override;
    // Restores the terminal; harmless when it is not in use.
    void finish(bool keepScreen) override;

    bool active() const { return terminal_ != nullptr; }
    // The descriptor that keystrokes arrive on; -1 when there is none to watch.
    int inputFd() const;
    // The terminal hung up: stop watching it.
    void markLost() { lost_ = true; }
    // ncurses reported a new size (KEY_RESIZE).
    void noteResize() { resizePending_ = true; }

private:
    void start();
    void checkCapable() const;
    void setUpColours();
    void handleResize();
    void showSizeNotice();
    void drawCell(int row, int column, const Cell& cell);
    void placeCursor(const Screen& screen);
    void endCurses(bool reprint);
    void reprintPicture() const;

    RealSignals& signals_;
    ::screen* terminal_ = nullptr;
    bool utf8_ = true;
    ColourDepth depth_ = ColourDepth::sixteen;
    bool lost_ = false;
    bool resizePending_ = false;
    bool tooSmall_ = false;
    bool drawn_ = false;  // last_ holds what the terminal shows
    int cursorShown_ = -1;
    unsigned beeps_ = 0;
    std::array<std::array<Cell, Screen::columns>, Screen::rows> last_{};
};

}  // namespace telomira
