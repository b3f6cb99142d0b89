#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/linux/data_directory.h"
#include "platform/linux/private_directory.h"
#include "platform/linux/real_files.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

[[noreturn]] void refuse(const std::string& path, const std::string& reason, int error = 0) {
    throw PlatformError("cannot lock " + path + ": " + reason, error, reason);
}

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// Never through a link: a link planted under the name is refused.
int openLockFile(const std::string& path, mode_t mode) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
}

// Takes the write lock on the open lock file; the descriptor then holds it.
int holdLock(int fd, const std::string& path, mode_t mode, const std::string& directory) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuse(path, "not a regular file");
    }
    // A lock file of this user's keeps the mode that says who may take it.
    if (info.st_uid == ::geteuid()) ::fchmod(fd, mode);
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return fd;
    const int error = errno;
    ::close(fd);
    if (error == EAGAIN || error == EACCES) throw DirectoryInUse("another Telomira is running in " + directory, error);
    // A file system without locks leaves the directory unguarded, as before.
    return -1;
}

// The user's private place for the locks of directories that cannot hold
// their own.
constexpr const char* lockPlaceName = "telomira-locks";
constexpr const char* lockPlaceFallback = "/tmp";

std::string privateLockName(const std::string& place, const struct stat& directory) {
    return place + "/" + std::to_string(directory.st_dev) + "-" + std::to_string(directory.st_ino) + ".lock";
}

// Asked of the system's table of locks when the lock file may not be read:
// a write lock on its inode. Nothing when the table cannot be read.
std::optional<bool> writeLockListed(const struct stat& file) {
    char inode[64];
    std::snprintf(inode, sizeof inode, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    std::ifstream locks("/proc/locks");
    if (!locks) return std::nullopt;
    std::string line;
    while (std::getline(locks, line)) {
        // "1: OFDLCK ADVISORY WRITE -1 fe:00:1234 0 EOF"; a waiter has "->".
        std::istringstream fields(line);
        std::string number, kind, advisory, access, pid, where;
        fields >> number >> kind;
        if (kind == "->") fields >> kind;
        fields >> advisory >> access >> pid >> where;
        if ((kind == "OFDLCK" || kind == "POSIX") && access == "WRITE" && where == inode) return true;
    }
    return false;
}

// Whether the lock file at path is held; a problem when that cannot be told.
LockLook lookAtLockFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return {false, "cannot look at " + path + ": " + std::strerror(errno)};
    }
    if (!S_ISREG(info.st_mode)) return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const std::optional<bool> listed = writeLockListed(info);
        if (!listed) return {false, "cannot read " + path + " nor the system's table of locks"};
        return {*listed, ""};
    }
    struct flock lock = wholeFile(F_WRLCK);
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0;
    const int error = errno;
    ::close(fd);
    if (!asked) return {false, "cannot ask the lock of " + path + ": " + std::strerror(error)};
    return {lock.l_type != F_UNLCK, ""};
}

}  // namespace

int lockDataDirectory() {
    const std::string directory = currentDirectory();
    const std::string named = directory + "/" + instanceLockFileName;
    const mode_t mode = dataWritersMode();
    int fd = openLockFile(instanceLockFileName, mode);
    if (fd >= 0) return holdLock(fd, named, mode, directory);
    const int error = errno;
    struct stat existing {};
    if (::lstat(instanceLockFileName, &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) refuse(named, "it is a symbolic link");
        refuse(named, std::strerror(error), error);
    }
    if (error != EACCES && error != EROFS && error != EPERM) refuse(named, std::strerror(error), error);
    // The directory cannot hold the lock file: the user's private place does.
    struct stat here {};
    if (::stat(".", &here) != 0) refuse(named, std::strerror(errno), errno);
    const std::string place = makePrivateDirectory(lockPlaceName, lockPlaceFallback);
    if (place.empty())
        refuse(named, "the directory is read-only and " + privateDirectoryPath(lockPlaceName, lockPlaceFallback) +
                          " is not this user's alone");
    const std::string path = privateLockName(place, here);
    fd = openLockFile(path, ownerOnly);
    if (fd < 0) refuse(path, std::strerror(errno), errno);
    return holdLock(fd, path, ownerOnly, directory);
}

LockLook lookAtDirectoryLock(const std::string& path) {
    struct stat directory {};
    if (::stat(path.c_str(), &directory) != 0) return {false, "cannot look at " + path + ": " + std::strerror(errno)};
    if (!S_ISDIR(directory.st_mode)) return {false, path + " is not a directory"};
    const LockLook own = lookAtLockFile(path + "/" + instanceLockFileName);
    if (own.held || !own.problem.empty()) return own;
    // A directory that can be entered but not read may hide a lock: "none
    // runs" is said only of one that can be looked at.
    if (::access(path.c_str(), R_OK) != 0)
        return {false, std::string("the directory cannot be read: ") + std::strerror(errno)};
    const std::string place = privateDirectoryPath(lockPlaceName, lockPlaceFallback);
    if (!isPrivateDirectory(place)) return {};
    return lookAtLockFile(privateLockName(place, directory));
}

bool directoryLockedByAnother(const std::string& path) { return lookAtDirectoryLock(path).held; }

}  // namespace telomira
