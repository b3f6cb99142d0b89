// A directory of the user's own that no one else may enter, for what the
// program keeps outside its data directory: the locks of directories that
// cannot hold their own, the heartbeat. It lies in $XDG_RUNTIME_DIR (a
// tmpfs of the user's) when that is set, else under a shared directory
// with the user id in its name.
#pragma once

#include <string>

namespace telomira {

// "$XDG_RUNTIME_DIR/NAME", else "FALLBACK/NAME-UID".
std::string privateDirectoryPath(const std::string& name, const std::string& fallbackParent);

// True for a directory of this user's that no one else may enter (a link
// is none).
bool isPrivateDirectory(const std::string& path);

// The directory at that path, made when missing; "" when it is not this
// user's alone.
std::string makePrivateDirectory(const std::string& name, const std::string& fallbackParent);

}  // namespace telomira
