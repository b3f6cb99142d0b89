/*
 * Creates a raw pseudo-terminal pair, keeps an optional symbolic link pointing at it, and moves
 * bytes over the master side without blocking. Opening first closes any earlier pair, and a
 * failure halfway closes what was already made, so after either outcome there is a complete pair
 * or none. Reading and writing need a successful open.
 */
#include "sim/modemsim/pty_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace telomira {
namespace {

// Reads errno, so nothing that may change it can come between the failed call and this one;
// updateLink saves it around its clean-up for that reason.
[[noreturn]] void fail(const std::string& step) { throw std::runtime_error(step + ": " + std::strerror(errno)); }

// Raw mode turns off echo, line editing and CR/LF translation, so the bytes pass unchanged both
// ways.
void makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) fail("tcgetattr");
    cfmakeraw(&t);
    if (tcsetattr(fd, TCSANOW, &t) != 0) fail("tcsetattr");
}

}  // namespace

void PtyLine::open() {
    close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) fail("posix_openpt");
    try {
        if (grantpt(master_) != 0) fail("grantpt");
        if (unlockpt(master_) != 0) fail("unlockpt");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
        slavePath_ = name;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave_ < 0) fail("open " + slavePath_);
        makeRaw(slave_);
        makeRaw(master_);
        const int flags = fcntl(master_, F_GETFL);
        // The slave was opened non-blocking, but the master was not. read() depends on this flag:
        // its loop ends when the drained master answers EAGAIN.
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
        if (fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 || fcntl(slave_, F_SETFD, FD_CLOEXEC) != 0) fail("fcntl");
        updateLink();
    } catch (...) {
        close();
        throw;
    }
}

// The link is replaced in one rename, so a program opening it never finds
// it missing or half made while the device is present.
void PtyLine::updateLink() {
    if (linkPath_.empty()) return;
    const std::string temporary = linkPath_ + ".new" + std::to_string(getpid());
    ::unlink(temporary.c_str());
    if (::symlink(slavePath_.c_str(), temporary.c_str()) != 0) fail("symlink " + temporary);
    if (::rename(temporary.c_str(), linkPath_.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        fail("rename to " + linkPath_);
    }
}

void PtyLine::close() {
    // A link to a freed pty name could later lead to somebody else's terminal.
    if (!linkPath_.empty() && master_ >= 0) ::unlink(linkPath_.c_str());
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // The value -1 makes a second close() do nothing, which matters because open() and the
    // destructor both call it.
    slave_ = master_ = -1;
    slavePath_.clear();
}

std::string PtyLine::read() {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return out;
        if (n == 0) return out;
        fail("read " + slavePath_);
    }
}

// If the line takes 60 of 100 bytes and then refuses more, the result is 40. Errors other than
// EINTR also end the loop and count as dropped bytes; nothing is thrown.
std::size_t PtyLine::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EAGAIN: the line is full
        }
    }
    return bytes.size() - done;
}

}  // namespace telomira
