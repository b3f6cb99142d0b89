// Screen output that never holds up the program. A picture goes to the
// terminal with non-blocking writes, as much as the terminal takes; the
// rest waits until poll() says the terminal can take more (writeWaiting).
// A picture presented meanwhile is only kept, replacing any older kept one:
// once the terminal has taken the frame under way, it gets the newest
// picture painted over what it then shows. So a terminal that stops reading
// (a stalled remote session, a console held by flow control) costs at most
// one frame of memory, and the line is watched all the while.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/real_painter.h"
#include "platform/screen.h"

namespace telomira {

class PictureSender {
public:
    explicit PictureSender(TerminalCodes codes) : painter_(std::move(codes)) {}

    // The descriptor written to, open with O_NONBLOCK; -1 writes nothing.
    void attach(int fd) { fd_ = fd; }
    // The newest picture: sent now as far as the terminal takes it, or kept
    // until the terminal has taken what it was sent before.
    void present(const Screen& screen);
    // Text that replaces the picture on the terminal (the notice of a
    // terminal too small): sent before any later picture, which is then
    // painted whole. While a notice holds, pictures are only kept.
    void showNotice(std::string bytes);
    // The notice is over: the next picture is painted whole.
    void endNotice();
    // Bytes to follow whatever waits (the last words to the terminal before
    // the program ends); send them with deliver().
    void send(std::string_view bytes);
    // The terminal can take more: writes what waits, then the newest
    // picture if one is kept. False when the terminal failed (it is gone);
    // nothing is written to it after that.
    bool writeWaiting();
    // Bytes the terminal has not taken yet: watch it for POLLOUT.
    bool busy() const { return !failed_ && sent_ < bytes_.size(); }
    bool failed() const { return failed_; }
    // Waits up to timeoutMs for everything, the kept picture included, to
    // reach the terminal; true when it did.
    bool deliver(int timeoutMs);

    const Painter& painter() const { return painter_; }
    Painter& painter() { return painter_; }

private:
    bool flush();
    void startNext();

    Painter painter_;
    int fd_ = -1;
    bool failed_ = false;
    std::string bytes_;
    std::size_t sent_ = 0;
    std::optional<Screen> kept_;
    std::string notice_;
    bool noticeHolds_ = false;
};

}  // namespace telomira
