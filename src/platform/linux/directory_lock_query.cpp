#include "platform/linux/directory_lock_query.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/real_files.h"

namespace telomira {
namespace {

// The object at the path is locked by someone else; a path that cannot be
// opened (a lock file that was never made) holds no lock.
bool heldAt(const char* path, int openFlags) {
    const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | openFlags);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // gives the shared lock back
    return held;
}

}  // namespace

bool directoryLockHeldByAnother() {
    return heldAt(directoryLockName, 0) || heldAt(".", O_DIRECTORY);
}

}  // namespace telomira
