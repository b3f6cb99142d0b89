#include "platform/linux/real_events_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_error.h"

namespace telomira {
namespace {

[[noreturn]] void fail(const std::string& path, int errorNumber) {
    throw PlatformError("cannot append to " + path + ": " + std::strerror(errorNumber), errorNumber);
}

}  // namespace

void RealEventsFile::appendLine(const std::string& path, std::string_view line) {
    // O_NONBLOCK: a FIFO without a reader, or a full one, is an error at
    // once instead of a program that hangs.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) fail(path, errno);
    struct stat before {};
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    ssize_t written;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    int error = written < 0 ? errno : 0;
    if (written >= 0 && static_cast<std::size_t>(written) != line.size()) {
        // A short write (a full disk): the piece goes again, so that a
        // reader never sees half a line.
        error = ENOSPC;
        if (regular) {
            [[maybe_unused]] int ignored = ::ftruncate(fd, before.st_size);
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) fail(path, error);
}

}  // namespace telomira
