#include "platform/linux/real_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/real_paths.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

[[noreturn]] void failOn(const std::string& doing, const std::string& path, int errorNumber) {
    throw PlatformError("cannot " + doing + " " + path + ": " + std::strerror(errorNumber), errorNumber);
}

// A directory, a FIFO, a device or a socket under a file's name: reading a
// FIFO would wait for a writer, and replacing any of them would destroy it.
[[noreturn]] void refuseNonRegular(const std::string& doing, const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) failOn(doing, path, EISDIR);
    const std::string reason = "not a regular file";
    throw PlatformError("cannot " + doing + " " + path + ": " + reason, 0, reason);
}

// The path as the operating system names it.
std::string systemPath(const std::string& name) { return resolveFileName(cp437TextToUtf8(name)); }

struct PathParts {
    std::string directory;  // with its final '/', or empty for the current one
    std::string base;
};

PathParts splitPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Closes the descriptor when it goes out of scope, unless released.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int release() {
        int released = fd;
        fd = -1;
        return released;
    }
    // Closes now and reports the error a delayed write may only show here.
    int closeNow() {
        int result = ::close(fd);
        fd = -1;
        return result == 0 ? 0 : errno;
    }
};

// Writes all the bytes; 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// A replaced file keeps its mode.
mode_t newFileMode(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    return defaultFileMode();
}

// A rename is only durable once the directory holding it is on disk. The
// rename itself is atomic either way, so a failure here is not reported.
void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int openForAppend(const std::string& path, bool& created) {
    created = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            created = fd >= 0;
            return fd;
        }
    }
    return -1;
}

// Opens a regular file for reading without waiting on anything; -1 when it
// does not exist.
int openForReading(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT) return -1;
        failOn("read", path, errno);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) failOn("read", path, errno);
    if (!S_ISREG(info.st_mode)) refuseNonRegular("read", path, info.st_mode);
    return file.release();
}

// Reads up to maxBytes from the offset on.
std::string readFrom(int fd, off_t offset, std::size_t maxBytes, const std::string& path) {
    std::string content;
    char buffer[4096];
    while (content.size() < maxBytes) {
        std::size_t wanted = std::min(sizeof buffer, maxBytes - content.size());
        ssize_t n = ::pread(fd, buffer, wanted, offset + static_cast<off_t>(content.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failOn("read", path, errno);
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

// A file that exists is replaced only when it is a regular file that may
// be written: a rename would replace a read-only file just as well.
void refuseUnwritable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;
    if (!S_ISREG(info.st_mode)) refuseNonRegular("write", path, info.st_mode);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) failOn("write", path, errno);
}

}  // namespace

mode_t defaultFileMode() {
    mode_t mask = ::umask(0);  // umask can only be read by setting it
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t dataWritersMode() {
    const mode_t data = defaultFileMode();
    mode_t mode = S_IRUSR | S_IWUSR;
    if ((data & S_IWGRP) != 0) mode |= S_IRGRP | S_IWGRP;
    if ((data & S_IWOTH) != 0) mode |= S_IROTH | S_IWOTH;
    return mode;
}

RealFiles::~RealFiles() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::optional<std::string> RealFiles::readFile(const std::string& name, std::size_t maxBytes) {
    const std::string path = systemPath(name);
    FileDescriptor file(openForReading(path));
    if (file.fd < 0) return std::nullopt;
    return readFrom(file.fd, 0, maxBytes, path);
}

std::optional<FileStamp> RealFiles::modifiedStamp(const std::string& name) {
    struct stat info {};
    if (::stat(systemPath(name).c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec,
                     static_cast<std::int64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size)};
}

std::string RealFiles::readFileEnd(const std::string& name, std::size_t maxBytes) {
    try {
        const std::string path = systemPath(name);
        FileDescriptor file(openForReading(path));
        struct stat info {};
        if (file.fd < 0 || ::fstat(file.fd, &info) != 0) return {};
        const off_t wanted = static_cast<off_t>(maxBytes);
        return readFrom(file.fd, info.st_size > wanted ? info.st_size - wanted : 0, maxBytes, path);
    } catch (const PlatformError&) {
        return {};
    }
}

namespace {

// A save killed between creating its temporary file and the rename (a power
// failure) leaves ".NAME.XXXXXX" behind; the next save of NAME removes such
// leftovers once they are old enough not to belong to a save in progress.
void removeStaleTemporaries(const PathParts& parts) {
    constexpr time_t staleAfterSeconds = 60;
    const std::string prefix = "." + parts.base + ".";
    DIR* directory = ::opendir(parts.directory.empty() ? "." : parts.directory.c_str());
    if (directory == nullptr) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() != prefix.size() + 6 || entryName.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = parts.directory + entryName;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime > staleAfterSeconds)
            ::unlink(path.c_str());
    }
    ::closedir(directory);
}

}  // namespace

namespace {

// Whether a replace waits for the disk: a file that a power cut must not
// lose (the data files, the pending pages), or one only looked at.
enum class Durable { yes, no };

// Writes the content to a temporary file beside the path, with the mode,
// and renames it over the path: a link there is replaced itself.
void replaceAt(const std::string& path, std::string_view content, mode_t mode, Durable durable = Durable::yes) {
    PathParts parts = splitPath(path);
    std::string temporary = parts.directory + "." + parts.base + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.fd < 0) failOn("write", path, errno);

    int error = ::fchmod(file.fd, mode) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(file.fd, content);
    if (error == 0 && durable == Durable::yes && ::fsync(file.fd) != 0) error = errno;
    if (error == 0) error = file.closeNow();
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        failOn("write", path, error);
    }
    if (durable == Durable::yes) syncDirectory(parts.directory);
    removeStaleTemporaries(parts);
}

}  // namespace

void RealFiles::replaceFile(const std::string& name, std::string_view content) {
    // A link stays a link: the file it points to is replaced, by a
    // temporary file beside that file.
    const std::string path = followLinks(systemPath(name));
    refuseUnwritable(path);
    replaceAt(path, content, newFileMode(path));
}

namespace {

constexpr mode_t othersWrite = S_IWGRP | S_IWOTH;

// A link planted under the name is not followed: it is replaced by the
// file, and what it pointed to is left alone. Whatever mode the file had,
// no other user may write the new one.
void replaceOwn(const std::string& path, std::string_view content, Durable durable) {
    struct stat info {};
    const bool regular = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (regular || !S_ISLNK(info.st_mode)) refuseUnwritable(path);
    replaceAt(path, content, (regular ? info.st_mode & 07777 : defaultFileMode()) & ~othersWrite, durable);
}

// Writes the content over the file in place: true when done, false when
// the file is not one to write so (missing, a link, not a regular file of
// this user's with one name, which another hand may have linked in).
bool writeInPlace(const std::string& path, std::string_view content) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) return false;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) return false;
    if ((info.st_mode & othersWrite) != 0) ::fchmod(file.fd, info.st_mode & 07777 & ~othersWrite);
    int error = 0;
    for (std::size_t done = 0; error == 0 && done < content.size();) {
        const ssize_t n = ::pwrite(file.fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::ftruncate(file.fd, static_cast<off_t>(content.size())) != 0) error = errno;
    if (error == 0) error = file.closeNow();
    if (error != 0) failOn("write", path, error);
    return true;
}

}  // namespace

void RealFiles::replaceOwnFile(const std::string& name, std::string_view content) {
    replaceOwn(systemPath(name), content, Durable::yes);
}

void RealFiles::writeOwnView(const std::string& name, std::string_view content) {
    const std::string path = systemPath(name);
    if (!writeInPlace(path, content)) replaceOwn(path, content, Durable::no);
}

void RealFiles::appendFile(const std::string& name, std::string_view content) {
    const std::string path = systemPath(name);
    struct stat existing {};
    // A FIFO is refused before it is opened: opening it could wait for a reader.
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        refuseNonRegular("append to", path, existing.st_mode);
    bool created = false;
    FileDescriptor file(openForAppend(path, created));
    if (file.fd < 0) failOn("append to", path, errno);
    struct stat before {};
    if (::fstat(file.fd, &before) != 0) failOn("append to", path, errno);
    if (!S_ISREG(before.st_mode)) refuseNonRegular("append to", path, before.st_mode);
    int error = writeAll(file.fd, content);
    if (error == 0 && ::fsync(file.fd) != 0) error = errno;
    if (error != 0) {
        // All or nothing: what was written of this append goes again.
        if (created) {
            ::unlink(path.c_str());
        } else {
            [[maybe_unused]] int ignored = ::ftruncate(file.fd, before.st_size);
        }
        failOn("append to", path, error);
    }
    error = file.closeNow();
    if (error != 0) failOn("append to", path, error);
    // A file just created is only durable once its directory entry is.
    if (created) syncDirectory(splitPath(path).directory);
}

void RealFiles::lockDirectory() {
    if (lockFd_ < 0) lockFd_ = lockDataDirectory();
}

}  // namespace telomira
