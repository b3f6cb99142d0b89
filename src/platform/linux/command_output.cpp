#include "platform/linux/command_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform_error.h"

namespace telomira {
namespace {

constexpr std::size_t mostBytesPerTake = 64 * 1024;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The output file for appending, never through a link: a symbolic link
// planted under its name is replaced by a new file, and what it pointed to
// is left alone. -1 when it cannot be opened or is not a regular file (a
// FIFO, a device): the output is dropped then.
int openOutputFile(const std::string& path) {
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags, 0644);
    struct stat info {};
    if (fd < 0 && errno == ELOOP && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        ::unlink(path.c_str()) == 0)
        fd = ::open(path.c_str(), flags | O_EXCL, 0644);
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) closeFd(fd);
    return fd;
}

}  // namespace

CommandOutput::CommandOutput(std::string path, std::string previousPath, std::size_t limitBytes)
    : path_(std::move(path)), previousPath_(std::move(previousPath)), limitBytes_(limitBytes) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        const int error = errno;
        throw PlatformError("cannot start the event command: " + std::string(std::strerror(error)), error);
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    // Only the program's end never waits; the command writes as to a file.
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
}

CommandOutput::~CommandOutput() {
    closeFd(readFd_);
    closeFd(writeFd_);
}

// While this process holds a writing end, read cannot report end of file, and take would not learn
// that the command's side is closed.
void CommandOutput::closeWriteEnd() { closeFd(writeFd_); }

void CommandOutput::take() {
    char buffer[8192];
    // The cap is tested before each read: eight full reads of 8192 bytes reach 65536 and end the
    // call, leaving the rest in the pipe.
    for (std::size_t taken = 0; readFd_ >= 0 && taken < mostBytesPerTake;) {
        const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            closeFd(readFd_);
            return;
        }
        append(buffer, static_cast<std::size_t>(n));
        taken += static_cast<std::size_t>(n);
    }
}

void CommandOutput::finish() {
    // Bounded like every take: a writer that left the group loses the rest.
    take();
    closeFd(readFd_);
}

void CommandOutput::append(const char* bytes, std::size_t size) {
    int fd = openOutputFile(path_);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0 &&
        static_cast<std::size_t>(info.st_size) + size > limitBytes_) {
        closeFd(fd);
        std::rename(path_.c_str(), previousPath_.c_str());
        fd = openOutputFile(path_);
    }
    if (fd < 0) return;
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace telomira
