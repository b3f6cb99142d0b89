// Whether a Telomira runs in the current directory, asked of its lock
// without taking it: a shared lock tried without waiting on the same
// objects the program locks (the lock file, and the directory itself) and
// given back at once; nothing is created or changed. The shared lock is
// held for a few microseconds: a Telomira whose start falls into exactly
// that moment finds the directory locked and is refused as if one ran.
#pragma once

namespace telomira {

// True when another process holds the directory's lock (or the lock file's).
bool directoryLockHeldByAnother();

}  // namespace telomira
