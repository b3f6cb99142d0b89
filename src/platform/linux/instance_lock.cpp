#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/linux/data_directory.h"
#include "platform/linux/real_files.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

[[noreturn]] void refuse(const std::string& path, const std::string& reason, int error = 0) {
    throw PlatformError("cannot lock " + path + ": " + reason, error, reason);
}

// Read and write for the owner; for the group and for others only where a
// new data file would let them write.
mode_t lockFileMode() {
    const mode_t data = defaultFileMode();
    mode_t mode = ownerOnly;
    if ((data & S_IWGRP) != 0) mode |= S_IRGRP | S_IWGRP;
    if ((data & S_IWOTH) != 0) mode |= S_IROTH | S_IWOTH;
    return mode;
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
std::string privateLockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/telomira-locks";
    return "/tmp/telomira-locks-" + std::to_string(::geteuid());
}

// A directory of this user's that no one else may enter.
bool isPrivate(const std::string& directory) {
    struct stat info {};
    return ::lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::string privateLockName(const std::string& place, const struct stat& directory) {
    return place + "/" + std::to_string(directory.st_dev) + "-" + std::to_string(directory.st_ino) + ".lock";
}

// Asked of the system's table of locks when the lock file may not be read:
// a write lock on its inode.
bool writeLockListed(const struct stat& file) {
    char inode[64];
    std::snprintf(inode, sizeof inode, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    std::ifstream locks("/proc/locks");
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

bool lockHeld(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return writeLockListed(info);
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace

int lockDataDirectory() {
    const std::string directory = currentDirectory();
    const std::string named = directory + "/" + instanceLockFileName;
    const mode_t mode = lockFileMode();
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
    const std::string place = privateLockDirectory();
    ::mkdir(place.c_str(), S_IRWXU);
    if (!isPrivate(place)) refuse(named, "the directory is read-only and " + place + " is not this user's alone");
    const std::string path = privateLockName(place, here);
    fd = openLockFile(path, ownerOnly);
    if (fd < 0) refuse(path, std::strerror(errno), errno);
    return holdLock(fd, path, ownerOnly, directory);
}

bool directoryLockedByAnother(const std::string& path) {
    struct stat directory {};
    if (::stat(path.c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode)) return false;
    if (lockHeld(path + "/" + instanceLockFileName)) return true;
    const std::string place = privateLockDirectory();
    return isPrivate(place) && lockHeld(privateLockName(place, directory));
}

}  // namespace telomira
