// The Linux terminal as the program's display. ncursesw sets the terminal's
// modes up and decodes the keys; the picture is painted by the program
// itself (PictureSender) with the terminal's own escape sequences, written
// without ever blocking: a terminal that stops reading only delays what it
// is shown, never the program. The 80x25 picture stands at the top left; a
// terminal shrunk below 80x25 while the program runs shows a notice instead
// (monitoring goes on) and gets the whole picture back once it is large
// enough again. The glyphs go as UTF-8 where the locale is UTF-8 or the
// terminal says it shows UTF-8 (terminal_utf8_question.h), otherwise in
// the terminal's line-drawing set and ASCII.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/real_colours.h"
#include "platform/linux/real_picture_sender.h"
#include "platform/platform.h"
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
    // The descriptor pictures are written to, and whether the terminal has
    // not yet taken all of what it was sent (watch it for POLLOUT).
    int outputFd() const { return outFd_; }
    bool outputWaiting() const { return sender_ && !lost_ && sender_->busy(); }
    // The terminal can take more output.
    void writeWaiting();
    // The terminal hung up: stop watching it and writing to it.
    void markLost() { lost_ = true; }
    // ncurses reported a new size (KEY_RESIZE).
    void noteResize() { resizePending_ = true; }

private:
    void start();
    void openOutput();
    void restoreSharedFlags();
    void checkCapable() const;
    void chooseColourDepth();
    void askForUtf8();
    void sayEndNote();
    void handleResize();
    std::string sizeNotice(int columns, int rows) const;
    void noteFailure();
    void restoreQuietly();
    void closeCurses();

    RealSignals& signals_;
    ::screen* terminal_ = nullptr;
    bool utf8_ = true;     // the glyphs go as UTF-8, else as the line-drawing set and ASCII
    std::string endNote_;  // for stderr once the terminal is given back
    ColourDepth depth_ = ColourDepth::sixteen;
    bool alternateScreen_ = false;  // leaving curses brings the terminal's normal screen back
    bool lastCellScrolls_ = false;
    bool lost_ = false;
    bool resizePending_ = false;
    bool tooSmall_ = false;
    int terminalRows_ = Screen::rows;
    int outFd_ = -1;
    int sharedFlags_ = -1;  // standard output's flags, when the descriptor shares them
    termios shellModes_{};
    bool shellModesSaved_ = false;
    std::string clearCode_;  // kept for a plain message after curses has ended
    std::optional<PictureSender> sender_;
    std::optional<Screen> latest_;  // the last picture presented
};

}  // namespace telomira
