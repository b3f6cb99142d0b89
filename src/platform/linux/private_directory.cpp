/*
 * Builds a path for this user, tries to make the directory there, and hands the path out only
 * after checking what stands under it.
 */
#include "platform/linux/private_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace telomira {

std::string privateDirectoryPath(const std::string& name, const std::string& fallbackParent) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value leads to the fallback, where user 1000 gets NAME-1000.
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + name;
    return fallbackParent + "/" + name + "-" + std::to_string(::geteuid());
}

namespace {

mode_t othersMode(Onlookers onlookers) {
    return onlookers == Onlookers::readers ? S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH : 0;
}

std::string makeAt(const std::string& path, Onlookers onlookers) {
    const mode_t mode = S_IRWXU | othersMode(onlookers);
    ::mkdir(path.c_str(), mode);
    // mkdir also fails when the directory exists, so this check decides, and it must precede the
    // chmod, which follows links.
    if (!isPrivateDirectory(path, onlookers)) return "";
    // One made before with a narrower mode lets the onlookers in now.
    ::chmod(path.c_str(), mode);
    return path;
}

}  // namespace

bool isPrivateDirectory(const std::string& path, Onlookers onlookers) {
    struct stat info {};
    // With readers, 0755 passes and 0775 fails on group write; with none, 0750 fails too.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO) & ~othersMode(onlookers)) == 0;
}

std::string makePrivateDirectory(const std::string& name, const std::string& fallbackParent, Onlookers onlookers,
                                 bool orFallback) {
    const std::string made = makeAt(privateDirectoryPath(name, fallbackParent), onlookers);
    if (!made.empty() || !orFallback) return made;
    // If XDG_RUNTIME_DIR was not used above, this tries the same path again.
    return makeAt(fallbackParent + "/" + name + "-" + std::to_string(::geteuid()), onlookers);
}

}  // namespace telomira
