// The lock that keeps one Telomira to a data directory. It is a write lock
// (an open file description lock, fcntl F_OFD_SETLK) on ".telomira.lock" in
// the directory: taking it needs the file open for writing, and the file
// lets write (and read, since a read lock would hold a write lock off) only
// those a new data file lets write, so only a user who could change the
// data files can keep a start out. A lock on the directory itself, which
// any reader could take, does not count.
//
// Where the directory cannot hold the file (read-only, and no lock file
// made there before), the lock is a file of the same kind in a directory
// private to the user ($XDG_RUNTIME_DIR, else /tmp/telomira-locks-UID),
// named by the data directory's device and inode: the user's own
// Telomiras still run there one at a time.
#pragma once

#include <string>

namespace telomira {

inline constexpr const char* instanceLockFileName = ".telomira.lock";

// Takes the lock of the current directory and returns the descriptor that
// holds it until it is closed (at the end of the process at the latest).
// Throws DirectoryInUse when another Telomira holds it, PlatformError when
// the lock file cannot be used (a symbolic link, not a regular file, one
// the user may not write); -1 on a file system without locks, which leaves
// the directory unguarded.
int lockDataDirectory();

// True while a Telomira holds the lock of the directory at path. Takes no
// lock and opens nothing for writing: it asks the lock file (or, when the
// asker may not read it, the system's table of locks). False when the
// directory cannot be looked at.
bool directoryLockedByAnother(const std::string& path);

// The same, and why it cannot be told when it cannot (the directory or its
// lock file cannot be looked at): then `held` is false and `problem` says.
struct LockLook {
    bool held = false;
    std::string problem;
};
LockLook lookAtDirectoryLock(const std::string& path);

}  // namespace telomira
