/*
 * Keeps one small record renewed in place, from which another process can tell how long ago its
 * writer was last active. begin() opens the file and writes the first record through beat(); later
 * beats overwrite it until end() closes and removes it. readHeartbeat() subtracts the stored time
 * from its own reading of the same monotonic clock, so changes to the wall clock do not matter.
 */
#include "platform/linux/real_heartbeat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/linux/private_directory.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

std::int64_t monotonicNowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Of fixed width, so that a renewal overwrites the one before whole.
constexpr const char* heartbeatFormat = "%020" PRId64 " %012" PRId64 "\n";
// 20 digits, a space, 12 digits and the newline; the buffers add one byte for the terminating
// null.
constexpr std::size_t heartbeatLength = 34;

}  // namespace

// Unlike end(), this leaves the file in place, and its last record just grows older.
RealHeartbeat::~RealHeartbeat() {
    if (fd_ >= 0) ::close(fd_);
}

std::string RealHeartbeat::begin(std::int64_t periodMs) {
    end();
    struct stat directory {};
    // Others may read it (whether a program lives is no secret), but not
    // write beside it.
    const std::string place = makePrivateDirectory("telomira-heartbeats", "/dev/shm", Onlookers::readers, true);
    if (place.empty() || ::stat(".", &directory) != 0) return {};
    const std::string path = place + "/" + std::to_string(directory.st_dev) + "-" + std::to_string(directory.st_ino);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                 S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (fd_ < 0) return {};
    path_ = path;
    periodMs_ = periodMs;
    beat();
    return path_;
}

void RealHeartbeat::beat() {
    // Does nothing before a successful begin() or after end().
    if (fd_ < 0) return;
    char text[heartbeatLength + 1];
    std::snprintf(text, sizeof text, heartbeatFormat, monotonicNowMs(), periodMs_);
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, text, heartbeatLength, 0);
}

void RealHeartbeat::end() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    path_.clear();
}

HeartbeatReading readHeartbeat(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw PlatformError(std::strerror(errno), errno);
    char text[heartbeatLength + 1] = {};
    const ssize_t length = ::pread(fd, text, heartbeatLength, 0);
    ::close(fd);
    std::int64_t beatMs = 0;
    HeartbeatReading reading;
    // A short read, such as 0 bytes from a file created but not yet written, is refused here too.
    if (length != static_cast<ssize_t>(heartbeatLength) ||
        std::sscanf(text, "%" SCNd64 " %" SCNd64, &beatMs, &reading.periodMs) != 2 || reading.periodMs <= 0)
        throw PlatformError("not a heartbeat", 0);
    reading.ageMs = monotonicNowMs() - beatMs;
    return reading;
}

}  // namespace telomira
