/*
 * Queues terminal output in bytes_, with sent_ marking how much the terminal has accepted. Each
 * public call that changes what should be shown ends in writeWaiting(), which alternates between
 * flush() and startNext() until the terminal is full, nothing is left or a write fails. A picture
 * becomes bytes only once the queue is empty, because the painter then already assumes that those
 * bytes arrive.
 */
#include "platform/linux/real_picture_sender.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace telomira {

void PictureSender::present(const Screen& screen) {
    kept_ = screen;
    writeWaiting();
}

void PictureSender::showNotice(std::string bytes) {
    notice_ = std::move(bytes);
    noticeHolds_ = true;
    painter_.forget();
    writeWaiting();
}

void PictureSender::endNotice() {
    noticeHolds_ = false;
    notice_.clear();
    painter_.forget();
    writeWaiting();
}

void PictureSender::send(std::string_view bytes) {
    // Bytes already written are dropped only when none wait; otherwise the new ones join the end,
    // so a half-sent escape sequence is not cut.
    if (!busy()) {
        bytes_.clear();
        sent_ = 0;
    }
    bytes_ += bytes;
}

bool PictureSender::writeWaiting() {
    while (flush() && !busy()) {
        startNext();
        if (bytes_.empty()) break;
    }
    return !failed_;
}

// The next bytes once the terminal has taken the last ones: the notice, or
// the newest kept picture painted over what the terminal shows.
void PictureSender::startNext() {
    bytes_.clear();
    sent_ = 0;
    if (!notice_.empty()) {
        bytes_ = std::move(notice_);
        // A moved-from string need not be empty, and startNext() would take leftover text for
        // another notice.
        notice_.clear();
    } else if (kept_ && !noticeHolds_) {
        bytes_ = painter_.frame(*kept_);
        kept_.reset();
    }
}

// True means no failure, not completion: a full terminal also returns true, and busy() tells the
// two apart.
bool PictureSender::flush() {
    while (!failed_ && sent_ < bytes_.size()) {
        if (fd_ < 0) {
            sent_ = bytes_.size();
            break;
        }
        const ssize_t written = ::write(fd_, bytes_.data() + sent_, bytes_.size() - sent_);
        if (written > 0) {
            sent_ += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            failed_ = true;
        }
    }
    return !failed_;
}

bool PictureSender::deliver(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One fixed deadline for all rounds, so partial progress or an interrupted poll() does not
    // extend the wait.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!writeWaiting()) return false;
        if (!busy()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd out{fd_, POLLOUT, 0};
        if (::poll(&out, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    }
}

}  // namespace telomira
