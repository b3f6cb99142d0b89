// The data files and the call log as real files. A name is relative to the
// current directory unless it holds a directory part; it is converted from
// code page 437 and matched without regard to case component by component
// (platform/linux/real_paths.h), and a new file gets the spelling asked
// for. A replace goes through a temporary file beside the file it replaces,
// a flush to disk and a rename, so a power failure leaves the old or the
// new content (a
// data file behind a link is replaced where the link leads; a file of the
// program's own never through one); an append is written whole or not at
// all. Only regular files are read or
// written; nothing here waits on a FIFO or a device.
//
// The lock of the data directory (platform/linux/instance_lock.h) is held
// until the RealFiles goes away (the end of the process).
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/platform.h"

namespace telomira {

class RealFiles : public Files {
public:
    RealFiles() = default;
    ~RealFiles() override;
    RealFiles(const RealFiles&) = delete;
    RealFiles& operator=(const RealFiles&) = delete;

    std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes) override;
    std::string readFileEnd(const std::string& name, std::size_t maxBytes) override;
    std::optional<FileStamp> modifiedStamp(const std::string& name) override;
    void replaceFile(const std::string& name, std::string_view content) override;
    void replaceOwnFile(const std::string& name, std::string_view content) override;
    void writeOwnView(const std::string& name, std::string_view content) override;
    void appendFile(const std::string& name, std::string_view content) override;
    // Only a user who could change the data files can keep it out; a
    // read-only directory is locked too. Only a file system without locks
    // leaves it unguarded.
    void lockDirectory() override;

private:
    int lockFd_ = -1;
};

// The mode a new data file gets: what the umask leaves of 0666.
mode_t defaultFileMode();
// Read and write for the owner; for the group and for others only where a
// new data file would let them write: the mode of what only a user who
// could change the data files may use (the lock, the request socket).
mode_t dataWritersMode();

}  // namespace telomira
