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

// Who else may look into such a directory: no one, or everyone (reading
// only, as for a heartbeat other users may ask about).
enum class Onlookers { none, readers };

// True for a directory of this user's that no one else may write into, nor
// (with Onlookers::none) enter; a link is none.
bool isPrivateDirectory(const std::string& path, Onlookers onlookers = Onlookers::none);

// The directory "$XDG_RUNTIME_DIR/NAME" (else "FALLBACK/NAME-UID"), made
// when missing; "" when it is not this user's alone. With `orFallback`,
// one that cannot be had under XDG_RUNTIME_DIR (a system service's /run,
// which it may not write) is had under FALLBACK.
std::string makePrivateDirectory(const std::string& name, const std::string& fallbackParent,
                                 Onlookers onlookers = Onlookers::none, bool orFallback = false);

}  // namespace telomira
