// The heartbeat on Linux: a small file in the user's own directory
// "telomira-heartbeats" ($XDG_RUNTIME_DIR, a tmpfs; else, or where that
// cannot be had, /dev/shm), which others may read but not write, named
// by the data directory's device and inode, holding the monotonic time of
// the last renewal and the period it is renewed at. A renewal writes those
// few bytes in place: memory, no disk. `telomira --status` finds the file
// through the status file and reads it with readHeartbeat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace telomira {

class RealHeartbeat : public Heartbeat {
public:
    RealHeartbeat() = default;
    ~RealHeartbeat() override;
    RealHeartbeat(const RealHeartbeat&) = delete;
    RealHeartbeat& operator=(const RealHeartbeat&) = delete;

    std::string begin(std::int64_t periodMs) override;
    void beat() override;
    void end() override;

private:
    std::string path_;
    std::int64_t periodMs_ = 0;
    int fd_ = -1;
};

struct HeartbeatReading {
    std::int64_t ageMs = 0;     // since the last renewal
    std::int64_t periodMs = 0;  // how often it is renewed
};

// The heartbeat kept at the path; throws PlatformError when it cannot be
// read or is no heartbeat.
HeartbeatReading readHeartbeat(const std::string& path);

}  // namespace telomira
