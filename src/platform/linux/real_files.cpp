#include "platform/linux/real_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/platform_error.h"

namespace telomira {
namespace {

[[noreturn]] void failOn(const std::string& doing, const std::string& path, int errorNumber) {
    throw PlatformError("cannot " + doing + " " + path + ": " + std::strerror(errorNumber), errorNumber);
}

struct PathParts {
    std::string directory;  // with its final '/', or empty for the current one
    std::string base;
};

PathParts splitPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool sameIgnoringCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return a[i] == '\0' && i == b.size();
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

mode_t newFileMode(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    mode_t mask = ::umask(0);  // umask can only be read by setting it
    ::umask(mask);
    return 0666 & ~mask;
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
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            created = fd >= 0;
            return fd;
        }
    }
    return -1;
}

}  // namespace

std::string resolveFileName(const std::string& name) {
    PathParts parts = splitPath(name);
    if (parts.base.empty()) return name;
    DIR* directory = ::opendir(parts.directory.empty() ? "." : parts.directory.c_str());
    if (directory == nullptr) return name;
    std::string match;
    while (const dirent* entry = ::readdir(directory)) {
        if (parts.base == entry->d_name) {
            match = entry->d_name;
            break;
        }
        // Of several spellings the first in byte order wins, whatever the
        // order of the directory.
        if (sameIgnoringCase(entry->d_name, parts.base) && (match.empty() || match > entry->d_name))
            match = entry->d_name;
    }
    ::closedir(directory);
    return match.empty() ? name : parts.directory + match;
}

std::optional<std::string> RealFiles::readFile(const std::string& name, std::size_t maxBytes) {
    std::string path = resolveFileName(name);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        failOn("read", path, errno);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) failOn("read", path, errno);
    if (S_ISDIR(info.st_mode)) failOn("read", path, EISDIR);
    std::string content;
    char buffer[4096];
    while (content.size() < maxBytes) {
        std::size_t wanted = std::min(sizeof buffer, maxBytes - content.size());
        ssize_t n = ::read(file.fd, buffer, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failOn("read", path, errno);
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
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

void RealFiles::replaceFile(const std::string& name, std::string_view content) {
    std::string path = resolveFileName(name);
    PathParts parts = splitPath(path);
    std::string temporary = parts.directory + "." + parts.base + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.fd < 0) failOn("write", path, errno);

    int error = ::fchmod(file.fd, newFileMode(path)) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(file.fd, content);
    if (error == 0 && ::fsync(file.fd) != 0) error = errno;
    if (error == 0) error = file.closeNow();
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        failOn("write", path, error);
    }
    syncDirectory(parts.directory);
    removeStaleTemporaries(parts);
}

void RealFiles::appendFile(const std::string& name, std::string_view content) {
    std::string path = resolveFileName(name);
    bool created = false;
    FileDescriptor file(openForAppend(path, created));
    if (file.fd < 0) failOn("append to", path, errno);
    struct stat before {};
    if (::fstat(file.fd, &before) != 0) failOn("append to", path, errno);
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
}

}  // namespace telomira
